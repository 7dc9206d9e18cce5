// The TransactionKind message from a domain transaction kind: one member of its oneof per kind,
// each field taken from the domain field of the same name. Object IDs that a kind holds by itself
// (model_id, target_id) are written with "0x", those inside object references without it.
//
// A data submission whose distance score is not a one-value tensor (only possible for decoded
// caller bytes) has no single value to send; the conversion then fails with the tensor's error
// ("VelnTensor is not a scalar").
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/manifest.h"
#include "rpc/proto/veln/transaction.h"
#include "types/metadata/manifest.h"
#include "types/tensor/tensor.h"
#include "types/transaction/payloads.h"
#include "types/transaction/transaction_kind.h"

namespace veln::rpc::utils {

Result<proto::veln::TransactionKind, ::veln::types::TensorError> ToTransactionKindMessage(
    const ::veln::types::TransactionKind& kind);

// The Manifest message from a domain manifest: version v1 with the URL's normalised text and
// metadata v1 with the 32 checksum bytes and the size.
proto::veln::Manifest ToManifestMessage(const ::veln::types::Manifest& manifest);

// The AddValidator and UpdateValidatorMetadata messages from validator arguments (the protocol
// value types of these arguments are the domain's records themselves). The byte lists are copied
// unchanged, field by field of the same name (the message orders them differently
// from the records); an absent metadata update stays absent.
inline proto::veln::AddValidator ToAddValidatorMessage(
    const ::veln::types::AddValidatorArgs& args) {
  return proto::veln::AddValidator{.pubkey_bytes = args.pubkey_bytes,
                                   .network_pubkey_bytes = args.network_pubkey_bytes,
                                   .worker_pubkey_bytes = args.worker_pubkey_bytes,
                                   .net_address = args.net_address,
                                   .p2p_address = args.p2p_address,
                                   .primary_address = args.primary_address,
                                   .proxy_address = args.proxy_address,
                                   .proof_of_possession = args.proof_of_possession};
}

inline proto::veln::UpdateValidatorMetadata ToUpdateValidatorMetadataMessage(
    const ::veln::types::UpdateValidatorMetadataArgs& args) {
  return proto::veln::UpdateValidatorMetadata{
      .next_epoch_network_address = args.next_epoch_network_address,
      .next_epoch_p2p_address = args.next_epoch_p2p_address,
      .next_epoch_primary_address = args.next_epoch_primary_address,
      .next_epoch_proxy_address = args.next_epoch_proxy_address,
      .next_epoch_protocol_pubkey = args.next_epoch_protocol_pubkey,
      .next_epoch_worker_pubkey = args.next_epoch_worker_pubkey,
      .next_epoch_network_pubkey = args.next_epoch_network_pubkey,
      .next_epoch_proof_of_possession = args.next_epoch_proof_of_possession};
}

}  // namespace veln::rpc::utils

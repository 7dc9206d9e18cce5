// The UserSignature message from a transaction signature: a single Ed25519 signature becomes the
// member `simple` with scheme 0, a multisig the member `multisig` with scheme 2. Every scheme field
// inside them is 0 (Ed25519), the only scheme the domain's signatures and multisig members hold.
#pragma once

#include "rpc/proto/veln/signature.h"
#include "rpc/utils/fields/field_mask_tree.h"
#include "rpc/utils/into_messages/merge.h"
#include "types/crypto/signature.h"
#include "types/multisig/generic_signature.h"
#include "types/multisig/multisig.h"

namespace veln::rpc::utils {

template <>
struct Merge<::veln::types::GenericSignature> {
  using Message = proto::veln::UserSignature;
  // Paths "simple" or "multisig" (the oneof member of the signature's kind, replacing the one
  // held) and "scheme".
  static void merge(Message& message, const ::veln::types::GenericSignature& signature,
                    const FieldMaskTree& tree);
};

proto::veln::UserSignature ToUserSignatureMessage(const ::veln::types::GenericSignature& signature);

// The 64 signature bytes and the 32 key bytes of the 97; the flag byte is not read.
proto::veln::SimpleSignature ToSimpleSignatureMessage(const ::veln::types::Signature& signature);

// The member signatures, the bitmap and the committee (keys, weights, threshold) in their order,
// widened to the message's 32 bits.
proto::veln::MultisigAggregatedSignature ToMultisigMessage(const ::veln::types::MultiSig& multisig);

}  // namespace veln::rpc::utils

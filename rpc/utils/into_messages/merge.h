// Merge<Source>: how a domain record is written into a node message, with its three specialisations
// (transactions, objects, user signatures). Each specialisation names the message it writes and
// provides
//   static R merge(Message& message, const Source& source, const FieldMaskTree& tree);
// which writes every field whose path `tree` contains and leaves the others as they were. R is
// void for a merge that cannot fail and Status<E> for one that refuses a record breaking an
// invariant of the domain model.
//
// A record becomes a message by MergeIntoDefault: a default message merged with the wildcard
// tree, so every field the record can fill is written.
#pragma once

#include <type_traits>
#include <utility>

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/signature.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/utils/fields/field_mask_tree.h"
#include "types/crypto/signature.h"
#include "types/multisig/generic_signature.h"
#include "types/multisig/multisig.h"
#include "types/object/object.h"
#include "types/tensor/tensor.h"
#include "types/transaction/transaction_data.h"

namespace veln::rpc::utils {

template <class Source>
struct Merge;

// The message of Source: Merge<Source>::Message, or Result<Message, E> when the merge can fail.
template <class Source>
auto MergeIntoDefault(const Source& source) {
  using Message = typename Merge<Source>::Message;
  using Outcome = decltype(Merge<Source>::merge(std::declval<Message&>(), source,
                                                std::declval<const FieldMaskTree&>()));
  Message message;
  if constexpr (std::is_void_v<Outcome>) {
    Merge<Source>::merge(message, source, FieldMaskTree::new_wildcard());
    return message;
  } else {
    using Error = typename Outcome::error_type;
    Outcome outcome = Merge<Source>::merge(message, source, FieldMaskTree::new_wildcard());
    if (!outcome.ok()) return Result<Message, Error>(Err(std::move(outcome).error()));
    return Result<Message, Error>(std::move(message));
  }
}

// The Transaction message from the domain TransactionData, as the node client puts it into its
// execute and simulate requests: the digest's Base58 text, the kind, the sender's address text and
// the gas payment references. Fails only where the kind does (a data submission whose distance
// score is not a one-value tensor); then no message is produced and nothing can be sent.
template <>
struct Merge<::veln::types::TransactionData> {
  using Message = proto::veln::Transaction;
  // Paths "digest", "kind", "sender", "gas_payment"; a written kind or gas list replaces the one in
  // the message.
  static Status<::veln::types::TensorError> merge(Message& message,
                                                  const ::veln::types::TransactionData& data,
                                                  const FieldMaskTree& tree);
};

Result<proto::veln::Transaction, ::veln::types::TensorError> ToTransactionMessage(
    const ::veln::types::TransactionData& data);

// The Object message from a domain object: the genesis kind of a transaction carries its objects
// this way. The message's `object_id` is the first 32 bytes of the contents and its `contents` the
// rest, so the ID is not sent twice.
template <>
struct Merge<::veln::types::Object> {
  using Message = proto::veln::Object;
  // Paths "digest", "object_id", "version", "owner", "previous_transaction", "object_type",
  // "contents"; a written owner replaces the one in the message.
  static void merge(Message& message, const ::veln::types::Object& object,
                    const FieldMaskTree& tree);
};

proto::veln::Object ToObjectMessage(const ::veln::types::Object& object);

// kind 1 with the address, 2 with the initial shared version, or 3 alone.
proto::veln::Owner ToOwnerMessage(const ::veln::types::Owner& owner);

// The UserSignature message from a transaction signature: a single Ed25519 signature becomes the
// member `simple` with scheme 0, a multisig the member `multisig` with scheme 2. Every scheme field
// inside them is 0 (Ed25519), the only scheme the domain's signatures and multisig members hold.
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

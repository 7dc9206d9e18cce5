/*
 * Fills a Transaction message from TransactionData under a field mask, with the conversion of the
 * kind as the one step that can fail.
 */
#include "rpc/utils/into_messages/merge.h"

#include "rpc/utils/into_messages/message_forms.h"
#include "rpc/utils/into_messages/transaction_kind_to_proto.h"

namespace veln::rpc::utils {

Status<::veln::types::TensorError> Merge<::veln::types::TransactionData>::merge(
    Message& message, const ::veln::types::TransactionData& data, const FieldMaskTree& tree) {
  const ::veln::types::TransactionDataV1& v1 = data.v1();
  if (tree.contains("digest")) message.digest = data.digest().to_base58();
  if (tree.contains("kind")) {
    // A failure returns from here, when the digest may already be written but sender and gas
    // payment are not, so a caller must not use the message after an error.
    VELN_TRY(message.kind, ToTransactionKindMessage(v1.kind));
  }
  if (tree.contains("sender")) message.sender = v1.sender.to_hex();
  if (tree.contains("gas_payment")) message.gas_payment = ToObjectReferenceMessages(v1.gas_payment);
  return {};
}

Result<proto::veln::Transaction, ::veln::types::TensorError> ToTransactionMessage(
    const ::veln::types::TransactionData& data) {
  return MergeIntoDefault(data);
}

}  // namespace veln::rpc::utils

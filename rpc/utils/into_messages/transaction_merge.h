// The Transaction message from the domain TransactionData, as the node client puts it into its
// execute and simulate requests: the digest's Base58 text, the kind, the sender's address text and
// the gas payment references. Fails only where the kind does (a data submission whose distance
// score is not a one-value tensor); then no message is produced and nothing can be sent.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/utils/fields/field_mask_tree.h"
#include "rpc/utils/into_messages/merge.h"
#include "types/tensor/tensor.h"
#include "types/transaction/transaction_data.h"

namespace veln::rpc::utils {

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

}  // namespace veln::rpc::utils

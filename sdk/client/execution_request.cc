/*
 * Builds the two request messages that carry a transaction to the node. Both functions convert the
 * transaction data first and return its TensorError before anything else is assembled, then attach
 * the read mask; only the execution path adds signatures.
 */
#include "sdk/client/execution_request.h"

#include <utility>
#include <vector>

#include "rpc/utils/fields/field_mask_util.h"
#include "rpc/utils/into_messages/merge.h"

namespace veln::sdk {

namespace pv = rpc::proto::veln;

Result<pv::ExecuteTransactionRequest, types::TensorError> ExecutionRequest(
    const types::SignedTransaction& signed_transaction) {
  const types::SenderSignedTransaction& sent = signed_transaction.data.transaction();
  VELN_TRY(pv::Transaction transaction, rpc::utils::ToTransactionMessage(sent.intent_message.value));
  std::vector<pv::UserSignature> signatures;
  signatures.reserve(sent.tx_signatures.size());
  for (const types::GenericSignature& signature : sent.tx_signatures) {
    // Keeps the signatures in the order in which the signed transaction holds them.
    signatures.push_back(rpc::utils::ToUserSignatureMessage(signature));
  }
  return pv::ExecuteTransactionRequest::New(std::move(transaction))
      .WithSignatures(std::move(signatures))
      .WithReadMask(rpc::utils::FieldMaskUtil::from_str("effects,balance_changes,objects"));
}

Result<pv::SimulateTransactionRequest, types::TensorError> SimulationRequest(
    const types::TransactionData& data) {
  VELN_TRY(pv::Transaction transaction, rpc::utils::ToTransactionMessage(data));
  // Asks for the same three fields as ExecutionRequest, one level deeper: "effects" there is
  // "transaction.effects" here.
  return pv::SimulateTransactionRequest{}
      .WithTransaction(std::move(transaction))
      .WithReadMask(rpc::utils::FieldMaskUtil::from_str(
          "transaction.effects,transaction.balance_changes,transaction.objects"));
}

}  // namespace veln::sdk

// The node's request messages for a transaction the client holds in domain form: the execution
// request of a signed transaction (the data and its signatures; the intent is not sent) and the
// simulation request of unsigned data, each with the read mask of what the client converts from
// the reply. Building fails only where the data's kind has no message form (a data submission whose
// distance score is not a one-value tensor); then there is nothing to send.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/request.h"
#include "types/tensor/tensor.h"
#include "types/transaction/signed_transaction.h"
#include "types/transaction/transaction_data.h"

namespace veln::sdk {

// Read mask "effects", "balance_changes", "objects".
Result<rpc::proto::veln::ExecuteTransactionRequest, types::TensorError> ExecutionRequest(
    const types::SignedTransaction& signed_transaction);

// Read mask "transaction.effects", "transaction.balance_changes", "transaction.objects".
Result<rpc::proto::veln::SimulateTransactionRequest, types::TensorError> SimulationRequest(
    const types::TransactionData& data);

}  // namespace veln::sdk

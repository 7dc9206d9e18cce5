// One submission: sign, then under the node's write lock execute and wait for the checkpoint, then
// check the effects once the lock is released.
#include <string>
#include <utility>

#include "rpc/api/conversions.h"
#include "rpc/api/error.h"
#include "rpc/transport/status_text.h"
#include "rpc/api/transaction_execution.h"
#include "runtime/log.h"
#include "sdk/client/execution_request.h"
#include "sdk/client/veln_client.h"
#include "types/debug/write.h"

namespace veln::sdk {
namespace {

namespace execution = rpc::api::rpc_client::transaction_execution;
using execution::ExecuteTransactionResult;
using rpc::api::Code;

CallStatus Internal(std::string message) {
  return CallStatus{.code = Code::kInternal, .message = std::move(message)};
}

// The node accepted the transaction but its checkpoint was not seen: the caller needs the digest
// to find out what became of it before trying again.
void ReportUnconfirmed(const std::string& label, const types::TransactionDigest& digest,
                       const execution::ExecuteAndWaitError& error) {
  runtime::Log(runtime::Level::kWarn, "sdk", [&] {
    return label + " transaction " + digest.to_base58() +
           " was executed but no checkpoint confirmed it: " + error.message();
  });
}

// Everything that needs the node: builds the request, executes it, waits for the checkpoint and
// converts the response, holding the write lock throughout; the lock goes with this frame.
runtime::Task<Result<ExecuteTransactionResult, CallStatus>> ExecuteUnderLock(
    const VelnClient& client, const types::SignedTransaction& signed_transaction,
    const std::string& label) {
  VelnClient::NodeLease lease = co_await client.lease_node();
  auto request = ExecutionRequest(signed_transaction);
  // Only a kind the node could not read either fails here; nothing is sent.
  if (!request.ok()) co_return Err(Internal(request.error().message()));
  auto waited = co_await execution::execute_transaction_and_wait_for_checkpoint(
      lease.node, std::move(request).value(), client.checkpoint_timeout());
  if (!waited.ok()) {
    if (waited.error().executed()) {
      ReportUnconfirmed(label, signed_transaction.data.transaction().intent_message.value.digest(),
                        waited.error());
    }
    co_return Err(Internal(waited.error().message()));
  }
  auto converted = execution::execute_transaction_response_try_from_proto(waited.value().message);
  if (!converted.ok()) {
    co_return Err(rpc::api::status_from_error_with_metadata(converted.error().to_string(),
                                                            std::move(waited.value().metadata)));
  }
  co_return std::move(converted).value();
}

}  // namespace

runtime::Task<Result<types::TransactionEffects, error::Error>> VelnClient::sign_and_execute(
    types::TransactionData data, const keypair::Keypair& signer, std::string label) const {
  const types::SignedTransaction signed_transaction = signer.sign_transaction(std::move(data));
  Result<ExecuteTransactionResult, CallStatus> executed =
      co_await ExecuteUnderLock(*this, signed_transaction, label);
  if (!executed.ok()) co_return Err(error::Error::Grpc{rpc::transport::StatusText(executed.error())});
  types::TransactionEffects& effects = executed.value().effects;
  const types::ExecutionStatus& status = std::get<0>(effects.value).value.status;
  if (!std::holds_alternative<types::ExecutionSuccess>(status.value)) {
    co_return Err(error::Error::TransactionFailed{label + " failed: " +
                                                  types::debug::ToString(status)});
  }
  co_return std::move(effects);
}

}  // namespace veln::sdk

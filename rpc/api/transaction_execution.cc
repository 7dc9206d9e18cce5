/*
 * Opens a checkpoint subscription, sends the transaction, then races a checkpoint watcher against
 * a timer and folds the outcome into one result. Failures before the execution response carry only
 * their own error, while a time-out or a stream failure afterwards also carries that response, so
 * the caller still learns what the node answered. The watcher reports through an optional status
 * that the waiting coroutine owns and that stays empty until the watcher finishes.
 */
#include "rpc/api/transaction_execution.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rpc/api/error.h"
#include "rpc/utils/fields/field_mask_util.h"
#include "runtime/race.h"

namespace veln::rpc::api::rpc_client::transaction_execution {
namespace {

using proto::services::CheckpointStream;
using Error = ExecuteAndWaitError;

// Lists compares only transactions.digest, so the mask must keep that path for a match to be
// possible.
proto::veln::SubscribeCheckpointsRequest SubscriptionRequest() {
  return proto::veln::SubscribeCheckpointsRequest{}.WithReadMask(
      utils::FieldMaskUtil::from_str("transactions.digest,sequence_number"));
}

CallStatus StreamEnded() {
  return CallStatus{.code = Code::kAborted, .message = "checkpoint stream ended unexpectedly"};
}

// A missing checkpoint lists nothing; a missing digest reads as the empty text.
bool Lists(const std::optional<proto::veln::Checkpoint>& checkpoint, std::string_view digest) {
  if (!checkpoint) return false;
  for (const proto::veln::ExecutedTransaction& transaction : checkpoint->transactions) {
    if (transaction.digest.value_or(std::string()) == digest) return true;
  }
  return false;
}

// Reads checkpoints until one lists `digest` (OK) or the stream fails or ends (that status).
// Checkpoints without the digest are dropped as soon as they are searched.
runtime::Task<void> WatchFor(std::string digest, CheckpointStream& checkpoints,
                             std::optional<Status<CallStatus>>& outcome) {
  for (;;) {
    Result<std::optional<proto::veln::SubscribeCheckpointsResponse>, CallStatus> item =
        co_await checkpoints.Next();
    if (!item.ok()) {
      outcome.emplace(Err(std::move(item).error()));
      co_return;
    }
    // An OK item without a value is the server ending the stream normally; the digest has not been
    // seen by then, so it still counts as a failure.
    if (!item.value()) {
      outcome.emplace(Err(StreamEnded()));
      co_return;
    }
    if (Lists(item.value()->checkpoint, digest)) {
      // Stores an OK status, which is not the same as an empty outcome: empty means the watcher
      // has not finished.
      outcome.emplace();
      co_return;
    }
  }
}

}  // namespace

runtime::Task<Result<ExecutionResponse, ExecuteAndWaitError>>
execute_transaction_and_wait_for_checkpoint(Client client,
                                            proto::veln::ExecuteTransactionRequest request,
                                            runtime::Clock::duration timeout) {
  proto::services::SubscriptionServiceClient subscriptions = client.subscription_client();
  Result<CheckpointStream, CallStatus> subscribed =
      co_await subscriptions.subscribe_checkpoints(SubscriptionRequest());
  if (!subscribed.ok()) co_return Err(Error::RpcFailure{std::move(subscribed).error()});
  CheckpointStream checkpoints = std::move(subscribed).value();

  if (!request.transaction) co_return Err(Error::MissingTransaction{});
  if (!request.transaction->digest) {
    co_return Err(Error::ConversionFailure{utils::TryFromProtoError::missing("digest")});
  }
  // Copied out now because the request is moved into the execution call below.
  std::string digest = *request.transaction->digest;

  proto::services::TransactionExecutionServiceClient execution = client.execution_client();
  Result<ExecutionResponse, CallStatus> executed =
      co_await execution.execute_transaction(std::move(request));
  if (!executed.ok()) co_return Err(Error::RpcFailure{std::move(executed).error()});

  // The watcher works on references to checkpoints and watched, so both stay in this coroutine's
  // frame across the race.
  std::optional<Status<CallStatus>> watched;
  const runtime::RaceWinner winner = co_await runtime::Race(
      WatchFor(std::move(digest), checkpoints, watched), runtime::Sleep(timeout));
  // kSecond is the timer, the second task given to Race. It is tested first because watched may
  // still be empty then, and the dereference below relies on a finished watcher.
  if (winner == runtime::RaceWinner::kSecond) {
    co_return Err(Error::CheckpointTimeout{std::move(executed).value()});
  }
  if (!watched->ok()) {
    co_return Err(
        Error::CheckpointStreamFailure{std::move(executed).value(), std::move(*watched).error()});
  }
  co_return std::move(executed).value();
}

}  // namespace veln::rpc::api::rpc_client::transaction_execution

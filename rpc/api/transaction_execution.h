// Executing a signed transaction and waiting until a checkpoint lists it: the node has only
// finished with a transaction once a checkpoint contains its digest.
//
// The order of the steps is what makes the wait reliable. The checkpoint subscription is opened
// first (read mask "transactions.digest", "sequence_number") and kept, so a checkpoint the node
// produces while the execution call is in flight is still read from the stream afterwards. The
// digest waited for is the request's own transaction digest, not anything the node answers. The
// time-out starts when the execution response arrives, so a slow execution does not eat into it.
// The watcher then reads checkpoints one at a time, comparing each listed transaction digest with
// the one waited for, byte for byte, and discards checkpoints without it; it races the timer, and
// when both are ready at once either may win (runtime/race.h). A stream that ends is the status
// Aborted "checkpoint stream ended unexpectedly".
//
//   auto executed = co_await execute_transaction_and_wait_for_checkpoint(
//       client, std::move(request), std::chrono::seconds(30));
//   if (!executed.ok()) ... executed.error().message(), executed.error().executed() ...
//   executed.value().message is the ExecuteTransactionResponse, .metadata its metadata.
//
// Cancelling the awaiting task drops the stream, the call in flight and the timer; a transaction
// already sent may still execute.
#pragma once

#include "common/result.h"
#include "rpc/api/execute_and_wait_error.h"
#include "rpc/api/rpc_client.h"
#include "rpc/proto/veln/request.h"
#include "runtime/task.h"
#include "runtime/timer.h"

namespace veln::rpc::api::rpc_client::transaction_execution {

// The client is taken by value: the operation runs on its own copy, over the shared channel.
runtime::Task<Result<ExecutionResponse, ExecuteAndWaitError>>
execute_transaction_and_wait_for_checkpoint(Client client,
                                            proto::veln::ExecuteTransactionRequest request,
                                            runtime::Clock::duration timeout);

}  // namespace veln::rpc::api::rpc_client::transaction_execution

// The one frame of the 24 transaction methods. A method is a reader of its arguments
// (converters/transaction_arguments.h: the signer, every argument in parameter order, the parsed
// texts and the values computed on the caller's thread) and a builder of its kind. The
// synchronous half reads, takes the client's handles, copies the key (client/operation_key.h) and
// starts the operation; the operation derives the sender from the key copy, runs the builder (with
// its one pre-step on the node, if it has one), submits the kind through sign-and-execute with
// retry under the kind's name as its label, drops the effects and resolves to None.
//
//   const MethodRow kRows[] = {
//       {40, Method<"claim_rewards($self, signer, target_id)", "Claim rewards: ...",
//                   &TransactionMethod<&ReadObjectId, &ClaimRewardsKind>>()},
//   };
//
// A builder has one of two shapes:
//   types::TransactionKind Build(Payload)                               no pre-step
//   Awaited<types::TransactionKind> Build(const sdk::VelnClient&, types::VelnAddress sender,
//                                         Payload)                      one pre-step
// A pre-step failure ends the operation with its RuntimeError before anything is signed.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "python/client/awaitable.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/operation_key.h"
#include "python/kit/arguments.h"
#include "python/kit/py_error.h"
#include "python/lookups/object_lookup.h"
#include "sdk/client/veln_client.h"
#include "types/base/address.h"
#include "types/object/object.h"
#include "types/transaction/transaction_kind.h"

namespace veln::py {

// The kind of `Build`, with its pre-step when it has one.
template <auto Build, class Payload>
Awaited<types::TransactionKind> BuildKind(const sdk::VelnClient& client, types::VelnAddress sender,
                                          Payload payload) {
  if constexpr (std::is_invocable_v<decltype(Build), Payload&&>) {
    co_return Build(std::move(payload));
  } else {
    co_return co_await Build(client, sender, std::move(payload));
  }
}

// The operation. Everything it holds (the handles, the key copy, the payload) lives in its frame
// and goes when the frame does: at the end, or when a cancellation unwinds it.
template <auto Build, class Payload>
Awaited<NoValue> SubmitTransaction(sdk::VelnClient client, OperationKey key, Payload payload) {
  const types::VelnAddress sender = key.keypair().address();
  Result<types::TransactionKind, PyError> kind =
      co_await BuildKind<Build>(client, sender, std::move(payload));
  if (!kind.ok()) co_return Err(std::move(kind).error());
  const std::string label(kind.value().name());
  auto effects = co_await client.sign_and_execute_with_retry(std::move(kind).value(),
                                                             key.keypair(), label, sender);
  if (!effects.ok()) co_return Err(OperationFailure(effects.error()));
  co_return NoValue{};
}

// The synchronous half: `Read` converts the arguments (failures raise at the call, before any key
// is copied), then the operation gets new references to the SDK client's handles and the key copy.
template <auto Read, auto Build>
PyResult TransactionMethod(PyObject* self, const Arguments& args) {
  VELN_TRY(auto read, Read(args));
  sdk::VelnClient client = ClientOf(self).sdk;
  OperationKey key(*read.signer.key);
  return StartAwaitable(SubmitTransaction<Build>(std::move(client), std::move(key),
                                                 std::move(read.arguments)));
}

// The pre-step of the coin methods: the kind that `make` builds around the sender's largest coin
// (python/lookups/object_lookup.h). The coin is chosen once and stays in the kind through every
// attempt of the submission.
template <class Make>
Awaited<types::TransactionKind> AroundLargestCoin(const sdk::VelnClient& client,
                                                  types::VelnAddress sender, Make make) {
  auto coin = co_await auto_fetch_coin(client, sender);
  if (!coin.ok()) co_return Err(OperationFailure(coin.error()));
  co_return types::TransactionKind(make(coin.value()));
}

}  // namespace veln::py

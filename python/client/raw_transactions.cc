// Transactions the caller built and encoded elsewhere: execute_transaction submits signed bytes,
// simulate_transaction unsigned TransactionData bytes. The call only copies the bytes; the
// operation decodes them before it takes the node lock, so a bad encoding raises ValueError at the
// await and nothing is sent. A raw execution is not waited for, not signed, not given gas and
// never retried; effects reporting a failure are returned, not raised.
#include <utility>
#include <variant>

#include "python/client/awaitable.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/converters/byte_sequence.h"
#include "python/forms/result.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "sdk/client/veln_client.h"
#include "types/transaction/decode.h"

namespace veln::py {
namespace {

// A kind without a message form is the caller's malformed transaction, like a bad encoding.
PyError RawFailure(const sdk::RawExecutionFailure& failure) {
  if (const auto* tensor = std::get_if<types::TensorError>(&failure)) {
    return ArgumentFailure(*tensor);
  }
  return OperationFailure(std::get<rpc::transport::CallStatus>(failure));
}

// Only the effects reach Python; the balance changes and objects are dropped.
template <class Executed>
Result<WorkerRef, PyError> EffectsResult(const Result<Executed, sdk::RawExecutionFailure>& done) {
  if (!done.ok()) return Err(RawFailure(done.error()));
  return BuildOnWorker([&] { return to_py_obj(done.value().effects); });
}

Awaited<WorkerRef> Execute(sdk::VelnClient client, ByteVector bytes) {
  auto signed_transaction = types::decode_signed_transaction(bytes);
  if (!signed_transaction.ok()) co_return Err(ArgumentFailure(signed_transaction.error()));
  auto executed = co_await client.execute_transaction(std::move(signed_transaction).value());
  co_return EffectsResult(executed);
}

Awaited<WorkerRef> Simulate(sdk::VelnClient client, ByteVector bytes) {
  auto data = types::decode_transaction_data(bytes);
  if (!data.ok()) co_return Err(ArgumentFailure(data.error()));
  auto simulated = co_await client.simulate_transaction(std::move(data).value());
  co_return EffectsResult(simulated);
}

PyResult ExecuteTransaction(PyObject* self, const Arguments& args) {
  VELN_TRY(ByteVector bytes, Extract<ByteVector>(args[0]));
  return StartAwaitable(Execute(ClientOf(self).sdk, std::move(bytes)));
}

PyResult SimulateTransaction(PyObject* self, const Arguments& args) {
  VELN_TRY(ByteVector bytes, Extract<ByteVector>(args[0]));
  return StartAwaitable(Simulate(ClientOf(self).sdk, std::move(bytes)));
}

const MethodRow kRows[] = {
    {15, Method<"execute_transaction($self, tx_bytes)",
                "Execute a signed transaction (BCS bytes). Returns effects as a Python object.",
                &ExecuteTransaction>()},
    {17, Method<"simulate_transaction($self, tx_data_bytes)",
                "Simulate a transaction (unsigned BCS TransactionData bytes).",
                &SimulateTransaction>()},
};

}  // namespace

MethodRows RawTransactionRows() { return kRows; }

}  // namespace veln::py

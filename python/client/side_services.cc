// The methods that talk to the side services rather than the full node: the faucet, the scoring
// service and the admin service. Each service's calls through one client run one at a time, in
// arrival order, behind that service's mutex; none of them waits for the node lock. Whether a
// scoring or admin client exists is the operation's question, raised at the await; a missing
// faucet raises at the call.
#include <string>
#include <string_view>
#include <utility>

#include "python/client/awaitable.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/client/score_arguments.h"
#include "python/forms/result.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "runtime/lock_guard.h"
#include "sdk/client/veln_client.h"

namespace veln::py {
namespace {

using FaucetSlot = sdk::side_services::ClientSlot<sdk::faucet::FaucetClient>;

template <class T>
Result<T, PyError> OrFailure(Result<T, sdk::error::Error> result) {
  if (!result.ok()) return Err(OperationFailure(result.error()));
  return std::move(result).value();
}

// The address text goes to the faucet as the caller wrote it; refusing it is the faucet's call.
// The mutex is held until the Python result is built.
Awaited<WorkerRef> Faucet(FaucetSlot faucet, std::string address) {
  const runtime::LockGuard guard = co_await faucet->mutex.Lock();
  // A local, not a temporary: g++ 12 destroys a temporary aggregate of a co_await operand twice.
  sdk::faucet::GasRequest request{std::move(address)};
  auto response = co_await faucet->client.request_gas(std::move(request));
  if (!response.ok()) co_return Err(OperationFailure(response.error()));
  co_return BuildOnWorker([&] { return to_py_obj(response.value().message); });
}

Awaited<bool> Health(sdk::VelnClient client) {
  auto healthy = co_await client.scoring_health();
  co_return OrFailure(std::move(healthy));
}

// The scoring mutex is released before the result is built.
Awaited<WorkerRef> Score(sdk::VelnClient client, sdk::scoring::ScoreRequest request) {
  auto scored = co_await client.score(std::move(request));
  if (!scored.ok()) co_return Err(OperationFailure(scored.error()));
  co_return BuildOnWorker([&] { return to_py_obj(scored.value()); });
}

Awaited<std::uint64_t> AdvanceEpoch(sdk::VelnClient client) {
  auto epoch = co_await client.advance_epoch();
  co_return OrFailure(std::move(epoch));
}

PyResult RequestFaucetCall(PyObject* self, const Arguments& args) {
  VELN_TRY(const std::string_view address, Extract<std::string_view>(args[0]));
  const FaucetSlot& faucet = ClientOf(self).faucet;
  if (!faucet) {
    return Err(PyError::RuntimeError("No faucet_url was provided when creating VelnClient"));
  }
  return StartAwaitable(Faucet(faucet, std::string(address)));
}

PyResult ScoringHealthCall(PyObject* self) { return StartAwaitable(Health(ClientOf(self).sdk)); }

PyResult ScoreCall(PyObject* self, const Arguments& args) {
  VELN_TRY(sdk::scoring::ScoreRequest request, ScoreArguments(args));
  return StartAwaitable(Score(ClientOf(self).sdk, std::move(request)));
}

PyResult AdvanceEpochCall(PyObject* self) {
  return StartAwaitable(AdvanceEpoch(ClientOf(self).sdk));
}

const MethodRow kRows[] = {
    {31, Method<"advance_epoch($self)",
                "Trigger epoch advancement on localnet. Returns new epoch number.",
                &AdvanceEpochCall>()},
    {32, Method<"request_faucet($self, address)", "Request funds from the faucet.",
                &RequestFaucetCall>()},
    {35, Method<"score($self, data_url, models, target_embedding, data=None, data_checksum=None, "
                "data_size=None, seed=0)",
                "Score model manifests against a data submission.", &ScoreCall>()},
    {36, Method<"scoring_health($self)", "Health check against the scoring service.",
                &ScoringHealthCall>()},
};

}  // namespace

MethodRows SideServiceRows() { return kRows; }

}  // namespace veln::py

// The queries answered from the latest system state: each fetches the whole state (the node
// lock held for that call only) and reads what it needs. The epoch wait polls it once a second,
// without any lock between its fetches.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "python/client/awaitable.h"
#include "python/client/client_state.h"
#include "python/client/error_table.h"
#include "python/client/method_rows.h"
#include "python/client/model_ids_argument.h"
#include "python/forms/result.h"
#include "python/kit/extract.h"
#include "python/kit/method.h"
#include "python/records/query_records.h"
#include "runtime/timer.h"
#include "types/object/object_id.h"
#include "types/system_state/system_state.h"

namespace veln::py {
namespace {

using namespace std::chrono_literals;

// Used when the caller gives no timeout. The signature text in kRows states the same 120.0 and has
// to be changed along with it.
constexpr double kDefaultEpochTimeout = 120.0;

// The client is taken by reference, so the awaiting coroutine must keep it alive; the callers here
// hold their own copy in their frame.
Awaited<types::SystemStateV1> LatestState(const sdk::VelnClient& client) {
  auto state = co_await client.get_latest_system_state();
  if (!state.ok()) co_return Err(OperationFailure(state.error()));
  // The V1 state sits at index 0 of the versioned record. It is moved out of the local response
  // rather than copied, as the state can be large.
  co_return std::move(std::get<0>(state.value().value).value);
}

// Takes the client by value because the operation outlives the method call that started it.
Awaited<WorkerRef> SystemState(sdk::VelnClient client) {
  auto state = co_await LatestState(client);
  if (!state.ok()) co_return Err(std::move(state).error());
  co_return BuildOnWorker([&] { return to_py_obj(state.value()); });
}

// One number read from the state.
template <class Read>
Awaited<std::uint64_t> FromState(sdk::VelnClient client, Read read) {
  // The reader runs in plain C++ on the fetched state, so it must not touch Python objects. Its
  // result is converted to a 64-bit unsigned number whatever the field's own type.
  auto state = co_await LatestState(client);
  if (!state.ok()) co_return Err(std::move(state).error());
  co_return read(state.value());
}

// With a start of 1,000,000 ms and a duration of 60,000 ms this gives 1,060,000. The sum is
// unsigned, so overflow yields a small number instead of an error.
std::uint64_t NextEpochStart(const types::SystemStateV1& state) {
  return state.epoch_start_timestamp_ms + state.parameters.epoch_duration_ms;  // wraps
}

// Continues the example to 1,120,000, assuming that the next epoch lasts as long as the current
// parameters say.
std::uint64_t FollowingEpochStart(const types::SystemStateV1& state) {
  return NextEpochStart(state) + state.parameters.epoch_duration_ms;  // wraps
}

// The timeout as the caller gave it, in plain decimal notation: the fewest digits that read back
// as the same double, no exponent, no fractional part when whole (120.0 prints as 120).
std::string TimeoutText(double seconds) {
  // Large enough for every double in fixed notation: the greatest has 309 digits before the point,
  // and 5e-324 takes 326 characters. That is why the error code of to_chars is not consulted.
  char buffer[400];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
  return std::string(buffer, done.ptr);
}

// The deadline `seconds` after `now` on the monotonic clock, or the ValueError of a timeout it
// cannot represent.
Result<runtime::Clock::time_point, PyError> Deadline(runtime::Clock::time_point now,
                                                     double seconds) {
  // NaN needs its own test because each comparison with it is false, so it would slip past the
  // range checks below. The bound is 2^64; negative infinity is also caught here and gets this
  // message, not the negative one.
  if (std::isnan(seconds) || std::isinf(seconds) || seconds >= 18446744073709551616.0) {
    return Err(PyError::ValueError(
        "cannot convert float seconds to Duration: value is either too big or NaN"));
  }
  // Negative zero is not below zero, so it passes and means no waiting time.
  if (seconds < 0) {
    return Err(PyError::ValueError("cannot convert float seconds to Duration: value is negative"));
  }
  // Whole seconds and nanoseconds apart, so that large timeouts keep their precision; the
  // nanoseconds are rounded to the nearest, ties to even.
  const double whole = std::floor(seconds);
  // For 1.25 seconds, whole is 1 and this is 250,000,000. A fraction such as 0.9999999999 rounds
  // up to a full 1,000,000,000, which the duration addition below carries correctly.
  const long double nanos = std::nearbyint(static_cast<long double>(seconds - whole) * 1e9L);
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(
      runtime::Clock::time_point::max() - now);
  // Has to precede the cast to int64_t, which is undefined for a double out of range. It also
  // keeps the subtraction that computes room from overflowing.
  if (whole > static_cast<double>(limit.count())) {
    return Err(PyError::ValueError("overflow when adding duration to instant"));
  }
  const std::chrono::seconds whole_seconds(static_cast<std::int64_t>(whole));
  const auto rest = std::chrono::nanoseconds(static_cast<std::int64_t>(nanos));
  // The whole seconds may fit while the last fraction does not. Comparing against the room left
  // finds that out without performing the addition that would overflow.
  const auto room = (runtime::Clock::time_point::max() - now) - whole_seconds;
  if (room < rest) return Err(PyError::ValueError("overflow when adding duration to instant"));
  return now + std::chrono::duration_cast<runtime::Clock::duration>(whole_seconds + rest);
}

Awaited<std::uint64_t> WaitForNextEpoch(sdk::VelnClient client, double timeout) {
  auto first = co_await LatestState(client);
  if (!first.ok()) co_return Err(std::move(first).error());
  // The baseline is the epoch seen by the first fetch, so an advance between the call and that
  // fetch is not noticed.
  const std::uint64_t start = first.value().epoch;
  // The clock starts after the first fetch, whose duration does not count against the timeout. An
  // unusable timeout is thus raised at the await, and only if that fetch succeeded.
  auto deadline = Deadline(runtime::Clock::now(), timeout);
  if (!deadline.ok()) co_return Err(std::move(deadline).error());
  while (true) {
    // The deadline is tested only before each sleep, so the wait can overrun it by a sleep and a
    // fetch. Ignoring fetch time, a timeout of 2.5 passes the test at 2 seconds, polls at 3, and
    // succeeds if the epoch has advanced by then; otherwise it fails at 3.
    if (runtime::Clock::now() > deadline.value()) {
      co_return Err(
          PyError::RuntimeError("Epoch did not advance within " + TimeoutText(timeout) + "s"));
    }
    co_await runtime::Sleep(1s);
    auto state = co_await LatestState(client);
    // One failed poll ends the wait; this loop does not try again.
    if (!state.ok()) co_return Err(std::move(state).error());
    // Greater, not merely different, so a node that answers with an older state does not end the
    // wait. Epochs may be skipped between polls: starting from 7 and seeing 9 returns 9.
    if (state.value().epoch > start) co_return state.value().epoch;
  }
}

// Active models are searched first and win if an ID is in both maps. The pointer leads into the
// registry, so it is valid only while the state that holds it lives unchanged; null means the ID
// is in neither map.
const types::ModelV1* FindModel(const types::ModelRegistry& registry, const types::ObjectID& id) {
  if (auto active = registry.active_models.find(id); active != registry.active_models.end()) {
    return &active->second;
  }
  if (auto inactive = registry.inactive_models.find(id); inactive != registry.inactive_models.end()) {
    return &inactive->second;
  }
  return nullptr;
}

// Copies or encodes everything it takes, so the result does not depend on the state staying alive.
// A model without a decryption key leaves that field empty.
ModelManifestObj ManifestOf(const types::ModelV1& model) {
  const types::ManifestV1& manifest = model.manifest.v1();
  const types::MetadataV1& metadata = std::get<0>(manifest.metadata.value).value;
  ModelManifestObj obj{manifest.url.href(), metadata.checksum.to_base58(), metadata.size,
                       std::nullopt};
  if (model.decryption_key) obj.decryption_key = model.decryption_key->to_base58();
  return obj;
}

// One entry per ID found among the active or inactive models, in the caller's order; an ID found
// in neither gives none, an ID that does not parse fails the whole call.
Awaited<WorkerRef> ModelManifests(sdk::VelnClient client, std::vector<std::string> ids) {
  // The state is fetched before the IDs are looked at: a malformed ID is reported only after a
  // successful fetch, and an empty list still costs one and returns an empty list.
  auto state = co_await LatestState(client);
  if (!state.ok()) co_return Err(std::move(state).error());
  auto list = BuildOnWorker([] { return Checked(PyList_New(0)); });
  if (!list.ok()) co_return Err(std::move(list).error());
  for (const std::string& text : ids) {
    auto id = types::ObjectID::from_str(text);
    if (!id.ok()) co_return Err(ArgumentFailure(id.error()));
    const types::ModelV1* model = FindModel(state.value().model_registry, id.value());
    // The result can be shorter than the request, so callers cannot match entries to IDs by
    // position. An ID given twice appears twice if it is found.
    if (model == nullptr) continue;
    const ModelManifestObj manifest = ManifestOf(*model);
    // Python is entered separately for each entry, leaving parsing and lookup outside.
    // PyList_Append takes its own reference, and the None returned only signals success.
    auto appended = BuildOnWorker([&]() -> PyResult {
      VELN_TRY(Ref entry, to_py_obj(manifest));
      if (PyList_Append(list.value().get(), entry.get()) < 0) return Err(PyError::Fetch());
      return Ref::Borrow(Py_None);
    });
    if (!appended.ok()) co_return Err(std::move(appended).error());
  }
  co_return std::move(list).value();
}

// ---- Synchronous halves ----------------------------------------------------------------------

const sdk::VelnClient& Sdk(PyObject* self) { return ClientOf(self).sdk; }

// Passing the client to a by-value parameter makes the operation's own copy here, while self is
// certainly alive. The other bodies below do the same.
PyResult GetLatestSystemState(PyObject* self) { return StartAwaitable(SystemState(Sdk(self))); }

PyResult GetEmbeddingDim(PyObject* self) {
  return StartAwaitable(FromState(Sdk(self), [](const types::SystemStateV1& state) {
    return state.parameters.target_embedding_dim;
  }));
}

PyResult GetModelMinStake(PyObject* self) {
  return StartAwaitable(FromState(Sdk(self), [](const types::SystemStateV1& state) {
    return state.parameters.model_min_stake;
  }));
}

PyResult GetNextEpochTimestamp(PyObject* self) {
  return StartAwaitable(FromState(Sdk(self), &NextEpochStart));
}

PyResult GetFollowingEpochTimestamp(PyObject* self) {
  return StartAwaitable(FromState(Sdk(self), &FollowingEpochStart));
}

PyResult WaitForNextEpochBody(PyObject* self, const Arguments& args) {
  // Only the conversion to a number happens at the call; the value's range is judged later by
  // Deadline.
  VELN_TRY(const double timeout, ExtractOr(args[0], kDefaultEpochTimeout));
  return StartAwaitable(WaitForNextEpoch(Sdk(self), timeout));
}

PyResult GetModelManifests(PyObject* self, const Arguments& args) {
  // The argument is read into C++ strings here, so the operation needs no Python object for its
  // input. Whether each string is a valid ID is decided in ModelManifests.
  VELN_TRY(std::vector<std::string> ids, ModelIdsArgument(args[0]));
  return StartAwaitable(ModelManifests(Sdk(self), std::move(ids)));
}

const MethodRow kRows[] = {
    {14, Method<"get_latest_system_state($self)",
                "Get the latest system state as a Python object.\n"
                "\n"
                "The versioned system-state record is unwrapped, so callers can read\n"
                "``state.epoch`` directly.",
                &GetLatestSystemState>()},
    {23, Method<"get_embedding_dim($self)",
                "Get the target embedding dimension from the current system parameters.",
                &GetEmbeddingDim>()},
    {24, Method<"get_model_min_stake($self)",
                "Get the minimum model stake (in shannons) from the current system parameters.",
                &GetModelMinStake>()},
    {25, Method<"get_model_manifests($self, model_ids_or_target)",
                "Get the manifests of models by ID, from a list of IDs or an object with "
                "``model_ids``.",
                &GetModelManifests>()},
    {28, Method<"wait_for_next_epoch($self, timeout=120.0)",
                "Poll until the epoch changes. Returns the new epoch number.",
                &WaitForNextEpochBody>()},
    {29, Method<"get_next_epoch_timestamp($self)",
                "Get the estimated UNIX timestamp (ms) when the next epoch starts.\n"
                "\n"
                "Computed as: epoch_start_timestamp_ms + epoch_duration_ms",
                &GetNextEpochTimestamp>()},
    {30, Method<"get_following_epoch_timestamp($self)",
                "Get the estimated UNIX timestamp (ms) when the epoch after next starts.\n"
                "\n"
                "Computed as: epoch_start_timestamp_ms + 2 * epoch_duration_ms.\n"
                "Useful for scheduling actions that require two epoch boundaries\n"
                "(e.g., claiming rewards after submitting data).",
                &GetFollowingEpochTimestamp>()},
};

}  // namespace

MethodRows SystemStateQueryRows() { return kRows; }

}  // namespace veln::py

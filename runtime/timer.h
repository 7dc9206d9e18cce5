// Time on the runtime: sleeping and racing an operation against a time-out, both measured on the
// monotonic clock (std::chrono::steady_clock).
#pragma once

#include <chrono>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/result.h"
#include "runtime/task.h"

namespace veln::runtime {

using Clock = std::chrono::steady_clock;

// Suspends the calling task for the duration (at least). Cancellable.
Task<void> Sleep(Clock::duration duration);

// The outcome of an operation that did not finish within its time limit.
struct TimedOut {};

namespace detail {

// Runs the operation and a timer side by side; the first to finish wins and the other is
// cancelled and awaited. True when the operation finished first. If both are ready at the same
// moment either may win. A cancellation of the caller cancels both and is passed on.
Task<bool> RaceAgainstTimer(Task<void> operation, Clock::duration limit);

template <class T>
Task<void> StoreResult(Task<T> operation, std::optional<T>& out) {
  out.emplace(co_await std::move(operation));
}

}  // namespace detail

// Runs the operation with a time limit counted from now. When the limit passes first, the
// operation is cancelled (its destructors run) and the result is TimedOut.
template <class T>
Task<Result<T, TimedOut>> WithTimeout(Task<T> operation, Clock::duration limit) {
  if constexpr (std::is_void_v<T>) {
    const bool finished = co_await detail::RaceAgainstTimer(std::move(operation), limit);
    if (!finished) co_return Err(TimedOut{});
    co_return Status<TimedOut>();
  } else {
    std::optional<T> value;
    const bool finished =
        co_await detail::RaceAgainstTimer(detail::StoreResult(std::move(operation), value), limit);
    if (!finished) co_return Err(TimedOut{});
    co_return std::move(*value);
  }
}

}  // namespace veln::runtime

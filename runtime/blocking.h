// RunBlocking: runs a function that blocks its thread on the runtime's blocking pool and resumes
// the awaiting task with its result on the task's own executor.
//
// The function always runs to the end: blocking work cannot be interrupted from outside, so the
// wait for it is not cancellable. A cancellation that arrives meanwhile takes effect at the task's
// next step, after the result has been dropped. The function may therefore refer to the awaiting
// task's locals. An operation that is already cancelled does not start the function.
//
// RunBlockingWithStop: the same for a function that can end early when asked. It is called with a
// std::stop_token, and a cancellation of the awaiting task requests that stop (from the task's
// executor, while the function runs on its pool thread). The task still waits for the function to
// return, so the function may refer to the task's locals here too; once a stop was requested the
// step ends with the runtime's cancellation (runtime/task.h) and the function's result is dropped.
//
//   auto body = co_await RunBlockingWithStop(
//       [&](std::stop_token stop) { return proxy.fetch_with_retry(path, std::move(stop)); });
#pragma once

#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "runtime/task.h"

namespace veln::runtime {

namespace detail {

// A borrowed reference to a callable, so the pool can run the caller's function in place.
class BlockingCall {
 public:
  template <class F>
  explicit BlockingCall(F& f) : target_(&f), call_([](void* t) { (*static_cast<F*>(t))(); }) {}
  void operator()() const { call_(target_); }

 private:
  void* target_;
  void (*call_)(void*);
};

// Runs `call` on the pool. With a `stop` source (owned by the awaiting task), a cancellation of the
// task requests its stop, and the step ends with the cancellation once the call has returned.
Task<void> RunOnBlockingPool(BlockingCall call, std::stop_source* stop);

// Runs `function(token)` on the pool and gives its result. The token is linked to the task's
// cancellation when `stoppable`; otherwise no stop is ever possible.
template <class F>
Task<std::invoke_result_t<F&, std::stop_token>> RunWithToken(F function, bool stoppable) {
  using R = std::invoke_result_t<F&, std::stop_token>;
  std::stop_source stop = stoppable ? std::stop_source() : std::stop_source(std::nostopstate);
  std::stop_source* linked = stoppable ? &stop : nullptr;
  if constexpr (std::is_void_v<R>) {
    auto run = [&] { function(stop.get_token()); };
    co_await RunOnBlockingPool(BlockingCall(run), linked);
  } else {
    std::optional<R> result;
    auto store = [&] { result.emplace(function(stop.get_token())); };
    co_await RunOnBlockingPool(BlockingCall(store), linked);
    co_return std::move(*result);
  }
}

}  // namespace detail

template <class F>
Task<std::invoke_result_t<F&>> RunBlocking(F function) {
  return detail::RunWithToken(
      [function = std::move(function)](std::stop_token) mutable { return function(); }, false);
}

template <class F>
Task<std::invoke_result_t<F&, std::stop_token>> RunBlockingWithStop(F function) {
  return detail::RunWithToken(std::move(function), true);
}

}  // namespace veln::runtime

// RunBlocking: runs a function that blocks its thread on the runtime's blocking pool and resumes
// the awaiting task with its result on the task's own executor.
//
// The function always runs to the end: blocking work cannot be interrupted, so the wait for it is
// not cancellable. A cancellation that arrives meanwhile takes effect at the task's next step,
// after the result has been dropped. The function may therefore refer to the awaiting task's
// locals. An operation that is already cancelled does not start the function.
#pragma once

#include <optional>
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

Task<void> RunOnBlockingPool(BlockingCall call);

}  // namespace detail

template <class F>
Task<std::invoke_result_t<F&>> RunBlocking(F function) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    co_await detail::RunOnBlockingPool(detail::BlockingCall(function));
  } else {
    std::optional<R> result;
    auto store = [&] { result.emplace(function()); };
    co_await detail::RunOnBlockingPool(detail::BlockingCall(store));
    co_return std::move(*result);
  }
}

}  // namespace veln::runtime

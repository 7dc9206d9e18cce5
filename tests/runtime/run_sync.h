// RunSync: runs a task on the runtime and blocks the calling (test) thread until it has ended.
#pragma once

#include <future>
#include <thread>
#include <type_traits>
#include <utility>

#include "runtime/spawn.h"
#include "runtime/task.h"

namespace veln::runtime::testing {

template <class T>
T RunSync(Task<T> task) {
  std::promise<T> promise;
  std::future<T> result = promise.get_future();
  Spawn([](Task<T> task, std::promise<T> promise) -> Task<void> {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      promise.set_value();
    } else {
      promise.set_value(co_await std::move(task));
    }
  }(std::move(task), std::move(promise)));
  return result.get();
}

// Spins until the condition holds; the tests use it to wait for a state that other threads reach
// without observable events (a waiter joining a lock's queue).
template <class Condition>
void WaitUntil(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

}  // namespace veln::runtime::testing

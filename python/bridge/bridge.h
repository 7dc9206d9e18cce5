// The asyncio bridge: turns an operation on the process-wide runtime into an asyncio future of the
// event loop running in the calling thread.
//
// StartOperation is called by the synchronous half of an awaitable method, on the caller's thread
// with the interpreter lock held. Without a running loop it fails at once (the RuntimeError of
// asyncio.get_running_loop) and the operation is dropped unstarted. Otherwise it creates the
// future, arranges that cancelling the future cancels the operation, starts the operation on the
// runtime (creating the runtime on this first use) and returns the future.
//
// When the operation ends, a thread of the runtime's blocking pool takes the interpreter lock,
// converts the result with `to_python` there and hands it to the loop with call_soon_threadsafe, in
// a copy of the caller's context. Results that end while one is being delivered wait for that
// thread, which delivers them in the order they ended. A cancelled future receives nothing. A result whose loop has
// closed is reported on stderr and dropped. A result that arrives once the interpreter has begun
// to finalise is dropped without touching Python (its objects are left to the ending process).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "common/result.h"
#include "python/kit/py_error.h"
#include "runtime/task.h"

namespace veln::py {

namespace bridge_detail {

// Makes the operation's Python result; called once, with the interpreter lock held.
using Outcome = std::function<PyResult()>;

PyResult StartOutcome(runtime::Task<Outcome> operation);

template <class T, class E, class Convert>
runtime::Task<Outcome> Produce(runtime::Task<Result<T, E>> operation, Convert to_python) {
  // std::function wants a copyable callable; the result itself may be move-only.
  auto result = std::make_shared<Result<T, E>>(co_await std::move(operation));
  co_return Outcome([result = std::move(result), to_python = std::move(to_python)]() {
    return to_python(std::move(*result));
  });
}

}  // namespace bridge_detail

// `to_python` is called as PyResult(Result<T, E>&&) with the interpreter lock held.
template <class T, class E, class Convert>
PyResult StartOperation(runtime::Task<Result<T, E>> operation, Convert to_python) {
  return bridge_detail::StartOutcome(
      bridge_detail::Produce(std::move(operation), std::move(to_python)));
}

}  // namespace veln::py

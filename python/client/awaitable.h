// The frame of every awaitable VelnClient method. A method's synchronous half binds and converts
// its arguments in parameter order (kit/extract.h; failures raise at the call), copies the client
// handles its operation needs, and hands the operation to StartAwaitable, which takes the running
// event loop (RuntimeError "no running event loop" otherwise, after every argument check, with
// nothing started) and returns the asyncio future (python/bridge/bridge.h). Cancelling the future
// cancels the operation at its current step: its lock wait, its call, its blocking work when that
// runs through runtime::RunBlockingWithStop (the proxy fetches).
//
//   PyResult GetBalance(PyObject* self, const Arguments& args) {
//     VELN_TRY(const std::string_view address, Extract<std::string_view>(args[0]));
//     return StartAwaitable(Balance(ClientOf(self).sdk, std::string(address)));
//   }
//
// An operation is an Awaited<T>: it ends with a value or with the PyError of the failure table
// (client/error_table.h). Plain values become Python objects on the loop's side of the bridge:
// std::string a str, std::uint64_t an int, double a float, bool a bool, NoValue None. Records
// are built into Python objects on the worker, while it holds the interpreter lock
// (BuildOnWorker), and travel as a WorkerRef.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "common/result.h"
#include "python/bridge/bridge.h"
#include "python/bridge/interpreter_guard.h"
#include "python/bridge/worker_ref.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/py_error.h"
#include "runtime/task.h"

namespace veln::py {

struct NoValue {};

template <class T>
using Awaited = runtime::Task<Result<T, PyError>>;

namespace awaitable_detail {

PyResult ToPython(std::string value);
PyResult ToPython(std::uint64_t value);
PyResult ToPython(double value);
PyResult ToPython(bool value);
PyResult ToPython(NoValue value);
PyResult ToPython(WorkerRef value);

// The failure of a result built while the interpreter is finalising.
PyError Finalising();

}  // namespace awaitable_detail

template <class T>
PyResult StartAwaitable(Awaited<T> operation) {
  return StartOperation(std::move(operation), [](Result<T, PyError>&& result) -> PyResult {
    if (!result.ok()) return Err(std::move(result).error());
    return awaitable_detail::ToPython(std::move(result).value());
  });
}

// Runs `build` (PyResult(), lock held) on the calling worker with the interpreter lock.
template <class Build>
Result<WorkerRef, PyError> BuildOnWorker(Build&& build) {
  const InterpreterEntry entry;
  if (!entry.entered()) return Err(awaitable_detail::Finalising());
  const InterpreterLock lock;
  PyResult built = std::forward<Build>(build)();
  if (!built.ok()) return Err(std::move(built).error());
  return WorkerRef(std::move(built).value());
}

}  // namespace veln::py

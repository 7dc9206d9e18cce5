// veln_sdk_bridge_testmod: operations on the runtime handed to asyncio by the bridge, so that the
// pytest suite can check results, failures, cancellation and interpreter exit. Built with the tests
// and never installed.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "python/bridge/bridge.h"
#include "python/bridge/python_log_sink.h"
#include "python/forms/errors.h"
#include "python/kit/extract.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/method.h"
#include "python/kit/static_class.h"
#include "runtime/log.h"
#include "runtime/timer.h"
#include "tests/python/test_module.h"

namespace veln::py {
namespace {

using runtime::Task;
using namespace std::chrono_literals;

// The error type of the operations below; it owns its text, so it can outlive the Python string
// the text was copied from.
struct OperationFailed {
  std::string text;
  const std::string& message() const { return text; }
};

using Done = Status<OperationFailed>;

// Set when an observe_cancel operation was unwound before it finished.
std::atomic<bool> cancel_observed{false};

// Handed to StartOperation together with the task, to turn its outcome into a Python object or
// error. It calls the Python C API, so it must run with the interpreter lock held.
PyResult IntToPython(Result<std::int64_t, OperationFailed> result) {
  if (!result.ok()) return Err(to_py_err(result.error()));
  return Checked(PyLong_FromLongLong(*result));
}

PyResult DoneToPython(Done result) {
  if (!result.ok()) return Err(to_py_err(result.error()));
  return Ref::Borrow(Py_None);
}

// The short sleep makes the operation suspend, so the result comes after the call that started it
// instead of at once.
Task<Result<std::int64_t, OperationFailed>> Resolve(std::int64_t value) {
  co_await runtime::Sleep(5ms);
  co_return value;
}

// Takes the string by value: the coroutine keeps its own copy in its frame, while a view into the
// Python argument could dangle after the first suspension.
Task<Done> Fail(std::string text) {
  co_await runtime::Sleep(5ms);
  co_return Err(OperationFailed{std::move(text)});
}

Task<Done> SleepFor(runtime::Clock::duration duration) {
  co_await runtime::Sleep(duration);
  co_return Done();
}

// Tells cancellation from completion through a local object's destructor. If the coroutine is
// destroyed while it sleeps, finished is still false and the flag is set; a full run sets finished
// first and leaves the flag alone. The minute gives a test ample time to cancel.
Task<Done> ObserveCancel() {
  struct Witness {
    bool finished = false;
    ~Witness() {
      if (!finished) cancel_observed.store(true);
    }
  } witness;
  co_await runtime::Sleep(60s);
  witness.finished = true;
  co_return Done();
}

PyResult ResolveBody(const Arguments& args) {
  VELN_TRY(const std::int64_t value, Extract<std::int64_t>(args[0]));
  return StartOperation(Resolve(value), &IntToPython);
}

PyResult FailBody(const Arguments& args) {
  VELN_TRY(const std::string_view text, Extract<std::string_view>(args[0]));
  return StartOperation(Fail(std::string(text)), &DoneToPython);
}

PyResult SleepBody(const Arguments& args) {
  VELN_TRY(const double seconds, Extract<double>(args[0]));
  // The cast drops what is finer than a tick of the runtime clock, rounding toward zero.
  const auto duration = std::chrono::duration_cast<runtime::Clock::duration>(
      std::chrono::duration<double>(seconds));
  return StartOperation(SleepFor(duration), &DoneToPython);
}

PyResult ObserveCancelBody() {
  // Cleared before the operation starts, so that a true answer from an earlier run is not taken
  // for this one.
  cancel_observed.store(false);
  return StartOperation(ObserveCancel(), &DoneToPython);
}

// Logs one event from a worker of the runtime and resolves to how often its message was built.
Task<Result<std::int64_t, OperationFailed>> LogEvent(runtime::Level level, std::string target,
                                                     std::string message) {
  co_await runtime::Sleep(1ms);
  std::int64_t built = 0;
  // The message is passed as a callable, and counting its calls shows whether the log built it: 0
  // means the event was dropped without paying for the text. The lambda refers to locals by
  // reference, and the count is read right after Log returns.
  runtime::Log(level, target, [&] {
    ++built;
    return message;
  });
  co_return built;
}

PyResult LogBody(const Arguments& args) {
  VELN_TRY(const std::uint8_t level, Extract<std::uint8_t>(args[0]));
  VELN_TRY(const std::string_view target, Extract<std::string_view>(args[1]));
  VELN_TRY(const std::string_view message, Extract<std::string_view>(args[2]));
  // Checked as a number before the cast to the enum: with kTrace as level 4, a 5 is refused here.
  if (level > static_cast<std::uint8_t>(runtime::Level::kTrace)) {
    return Err(PyError::ValueError("no such level"));
  }
  // Installed before the task starts, so the sink is in place when the worker logs.
  InstallPythonLogSink();
  return StartOperation(
      LogEvent(static_cast<runtime::Level>(level), std::string(target), std::string(message)),
      &IntToPython);
}

// Runs `count` threads one after another, each taking the interpreter lock twice before it ends,
// then takes the lock on this thread and counts the interpreter's thread states.
PyResult ThreadStatesAfterThreadsBody(const Arguments& args) {
  VELN_TRY(const std::uint8_t count, Extract<std::uint8_t>(args[0]));
  // The lock must be released here: the new threads wait for it while this thread waits in join,
  // and holding it would deadlock. No Python call may be made until it is taken back.
  Py_BEGIN_ALLOW_THREADS;
  for (std::uint8_t i = 0; i < count; ++i) {
    std::thread([] {
      { const InterpreterLock first; }
      { const InterpreterLock second; }
    }).join();
  }
  Py_END_ALLOW_THREADS;
  { const InterpreterLock again; }
  long states = 0;
  // The count includes this thread's own state. With no other Python threads, a clean run over 3
  // threads gives 1, and one state left behind by each would give 4.
  for (PyThreadState* state = PyInterpreterState_ThreadHead(PyInterpreterState_Get());
       state != nullptr; state = PyThreadState_Next(state)) {
    ++states;
  }
  return Checked(PyLong_FromLong(states));
}

PyResult CancelObservedBody() { return Ref::Borrow(cancel_observed.load() ? Py_True : Py_False); }

// CPython reads the table up to its end marker, so kEndOfMethods must stay last.
PyMethodDef kBridgeMethods[] = {
    Method<"resolve(value)", "Resolve to the integer after a short sleep.", &ResolveBody>(),
    Method<"fail(text)", "Raise RuntimeError(text) after a short sleep.", &FailBody>(),
    Method<"sleep(seconds)", "Resolve to None after the sleep.", &SleepBody>(),
    Method<"observe_cancel()", "Sleep a minute, recording whether it was cancelled.",
           &ObserveCancelBody>(),
    Method<"cancel_observed()", "Whether the last observe_cancel was cancelled.",
           &CancelObservedBody>(),
    Method<"log(level, target, message)",
           "Log an event (level 0 = ERROR ... 4 = TRACE) from a worker through Python's logging;\n"
           "resolve to the number of times its message was built.",
           &LogBody>(),
    Method<"thread_states_after_threads(count)",
           "Run `count` threads that take the interpreter lock and end, then count the\n"
           "interpreter's thread states.",
           &ThreadStatesAfterThreadsBody>(),
    kEndOfMethods,
};

Result<PyObject*, PyError> BridgeClass() {
  // Static, so the class is set up once and stays alive for later calls.
  static StaticClass cls({.name = "Bridge",
                          .doc = "Operations returned through the asyncio bridge.",
                          .methods = kBridgeMethods});
  return cls.Get();
}

Status<PyError> Fill(PyObject* module) { return AddClass(module, "Bridge", BridgeClass()); }

// A named array, because a string literal cannot be a template argument. It must match the suffix
// of the PyInit_ function below, which Python looks up by module name.
constexpr char kName[] = "veln_sdk_bridge_testmod";

}  // namespace
}  // namespace veln::py

PyMODINIT_FUNC PyInit_veln_sdk_bridge_testmod() {
  return veln::py::InitTestModule<veln::py::kName, &veln::py::Fill>();
}

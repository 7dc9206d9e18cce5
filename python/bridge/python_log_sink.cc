/*
 * Forwards the library's log events to Python's logging from whichever thread raises them. Both
 * sink methods pass the interpreter guard, take the interpreter lock and then fetch the logger
 * from a cache keyed by target. The cache and the one-time flags are plain statics that rely on
 * that lock. Python errors are cleared on the spot, so none stays pending on the calling thread.
 */
#include "python/bridge/python_log_sink.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "python/bridge/interpreter_guard.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/python.h"
#include "python/kit/ref.h"
#include "runtime/log.h"

namespace veln::py {
namespace {

using runtime::Level;

constexpr std::string_view kRootLogger = "veln_sdk";

int PythonLevel(Level level) {
  switch (level) {
    case Level::kError: return 40;
    case Level::kWarn: return 30;
    case Level::kInfo: return 20;
    case Level::kDebug: return 10;
    // Python's logging has no trace level; 5 ranks below its DEBUG, 10.
    case Level::kTrace: return 5;
  }
  return 5;
}

std::string LoggerName(std::string_view target) {
  std::string name(kRootLogger);
  if (target.empty()) return name;
  name += '.';
  for (std::size_t i = 0; i < target.size(); ++i) {
    // With "a::b", the pair found at index 1 becomes one dot and the extra increment skips its
    // second colon, giving "veln_sdk.a.b". A single colon is copied as it is.
    if (target.substr(i, 2) == "::") {
      name += '.';
      ++i;
    } else {
      name += target[i];
    }
  }
  return name;
}

Ref GetLogger(PyObject* logging, const std::string& name) {
  return Ref::Steal(PyObject_CallMethod(logging, "getLogger", "s#", name.data(),
                                        static_cast<Py_ssize_t>(name.size())));
}

// Gives the root logger its NullHandler, once (lock held).
bool EnsureNullHandler(PyObject* logging) {
  static bool added = false;
  if (added) return true;
  Ref root = GetLogger(logging, std::string(kRootLogger));
  if (!root) return false;
  Ref handler = Ref::Steal(PyObject_CallMethod(logging, "NullHandler", nullptr));
  if (!handler) return false;
  Ref done = Ref::Steal(PyObject_CallMethod(root.get(), "addHandler", "O", handler.get()));
  if (!done) return false;
  added = true;
  return true;
}

// The event's logger (lock held); null with no error pending when logging cannot be reached.
// Looked up once per target: logging keeps every logger for the life of the process, and a
// look-up runs Python code under logging's own lock, for every event asked about.
Ref LoggerFor(std::string_view target) {
  // Never deleted, so no destructor touches the map or its Python references at process exit.
  static auto* const found = new std::map<std::string, PyObject*, std::less<>>;  // lock held
  if (const auto known = found->find(target); known != found->end()) {
    return Ref::Borrow(known->second);
  }
  Ref logging = Ref::Steal(PyImport_ImportModule("logging"));
  Ref logger;
  if (logging && EnsureNullHandler(logging.get())) logger = GetLogger(logging.get(), LoggerName(target));
  if (!logger) {
    PyErr_Clear();
    return logger;
  }
  // The map keeps a strong reference of its own. Failed look-ups return earlier and are not
  // stored, so the next event tries again.
  found->emplace(std::string(target), Ref::Borrow(logger.get()).release());
  return logger;
}

class PythonLogSink final : public runtime::LogSink {
 public:
  bool Enabled(Level level, std::string_view target) const override {
    // Declared before the lock so that it is destroyed after it: the thread counts as inside until
    // the interpreter lock is released.
    const InterpreterEntry entry;
    if (!entry.entered()) return false;
    const InterpreterLock lock;
    const Ref logger = LoggerFor(target);
    if (!logger) return false;
    const Ref enabled =
        Ref::Steal(PyObject_CallMethod(logger.get(), "isEnabledFor", "i", PythonLevel(level)));
    // A failed call counts as -1, like a failed truth test, so both are cleared below and read as
    // disabled.
    const int truth = enabled ? PyObject_IsTrue(enabled.get()) : -1;
    if (truth < 0) PyErr_Clear();
    return truth > 0;
  }

  void Write(Level level, std::string_view target, std::string_view message) override {
    const InterpreterEntry entry;
    if (!entry.entered()) return;
    const InterpreterLock lock;
    const Ref logger = LoggerFor(target);
    if (!logger) return;
    const Ref text = Ref::Steal(PyUnicode_DecodeUTF8(
        message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (!text) return PyErr_Clear();
    // The message is an argument of a constant format, so a percent sign in it, as in "50% done",
    // is never read as a conversion.
    const Ref done = Ref::Steal(
        PyObject_CallMethod(logger.get(), "log", "isO", PythonLevel(level), "%s", text.get()));
    if (!done) PyErr_Clear();
  }
};

}  // namespace

void InstallPythonLogSink() {
  static bool installed = false;  // only touched with the interpreter lock held
  if (installed) return;
  runtime::SetLogSink(std::make_shared<PythonLogSink>());
  installed = true;
}

}  // namespace veln::py

/*
 * Keeps a gate flag and a count of the threads using Python, so the exit hook can refuse newcomers
 * and wait for the rest.
 */
#include "python/bridge/interpreter_guard.h"

#include <atomic>
#include <thread>

#include "python/kit/python.h"
#include "python/kit/ref.h"

namespace veln::py {
namespace {

std::atomic<bool> open{true};
std::atomic<int> inside{0};

PyObject* CloseGate(PyObject* /*unused*/, PyObject* /*unused*/) {
  open.store(false);
  // A thread inside may need the interpreter lock to finish, so waiting with it held would never
  // end.
  Py_BEGIN_ALLOW_THREADS;
  while (inside.load() != 0) std::this_thread::yield();
  Py_END_ALLOW_THREADS;
  Py_RETURN_NONE;
}

PyMethodDef kCloseGate = {"_veln_sdk_close_gate", &CloseGate, METH_NOARGS, nullptr};

}  // namespace

bool InterpreterGuard::Arm() {
  static bool armed = false;  // only touched with the interpreter lock held
  if (armed) return true;
  Ref atexit = Ref::Steal(PyImport_ImportModule("atexit"));
  if (!atexit) return false;
  Ref hook = Ref::Steal(PyCFunction_New(&kCloseGate, nullptr));
  if (!hook) return false;
  Ref done = Ref::Steal(PyObject_CallMethod(atexit.get(), "register", "O", hook.get()));
  if (!done) return false;
  armed = true;
  return true;
}

bool InterpreterGuard::Enter() {
  // Counted before the gate is read: otherwise CloseGate could see zero between a thread's check
  // and its increment.
  inside.fetch_add(1);
  if (open.load()) return true;
  inside.fetch_sub(1);
  return false;
}

void InterpreterGuard::Leave() { inside.fetch_sub(1); }

}  // namespace veln::py

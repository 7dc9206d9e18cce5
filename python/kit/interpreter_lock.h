// InterpreterLock: holds the interpreter lock for its lifetime, from any thread (a worker of the
// runtime, or a thread that already holds it).
#pragma once

#include "python/kit/python.h"

namespace veln::py {

class InterpreterLock {
 public:
  InterpreterLock() : state_(PyGILState_Ensure()) {}
  ~InterpreterLock() { PyGILState_Release(state_); }
  InterpreterLock(const InterpreterLock&) = delete;
  InterpreterLock& operator=(const InterpreterLock&) = delete;

 private:
  PyGILState_STATE state_;
};

}  // namespace veln::py

// InterpreterLock: holds the interpreter lock for its lifetime, from any thread (a worker of the
// runtime, or a thread that already holds it).
//
// A thread that Python did not start gets a thread state the first time it takes the lock and
// keeps it until it ends: PyGILState_Ensure alone would create and destroy one at every
// acquisition, which costs more than most of the work done under the lock. The state of a thread
// that has ended is deleted by the next holder of the lock.
#pragma once

#include "python/kit/python.h"

namespace veln::py {

class InterpreterLock {
 public:
  InterpreterLock();
  ~InterpreterLock() { PyGILState_Release(state_); }
  InterpreterLock(const InterpreterLock&) = delete;
  InterpreterLock& operator=(const InterpreterLock&) = delete;

 private:
  PyGILState_STATE state_;
};

}  // namespace veln::py

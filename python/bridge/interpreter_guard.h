// The interpreter-alive guard: lets threads outside the interpreter (the runtime's blocking pool)
// enter Python only while the interpreter is not finalising.
//
// An atexit hook, registered by Arm() on first use, closes the gate and then waits, with the
// interpreter lock released, until every thread inside has left. After that, Enter() fails and the
// caller drops what it holds without touching Python.
#pragma once

namespace veln::py {

class InterpreterGuard {
 public:
  // Registers the atexit hook once (interpreter lock held). False with the Python error set when
  // registration failed.
  static bool Arm();

  // Enters: true when the interpreter may be used until the matching Leave(). Any thread, without
  // the interpreter lock.
  static bool Enter();
  static void Leave();
};

// Enters for its lifetime; entered() tells whether it succeeded.
class InterpreterEntry {
 public:
  InterpreterEntry() : entered_(InterpreterGuard::Enter()) {}
  ~InterpreterEntry() {
    if (entered_) InterpreterGuard::Leave();
  }
  InterpreterEntry(const InterpreterEntry&) = delete;
  InterpreterEntry& operator=(const InterpreterEntry&) = delete;

  bool entered() const { return entered_; }

 private:
  bool entered_;
};

}  // namespace veln::py

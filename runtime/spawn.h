// Spawn: starts an operation on the runtime, detached, and returns the handle that cancels it.
//
// The operation runs on its own strand of the runtime's workers, so its steps run one at a time,
// on any worker thread. Nobody waits for it: whatever it produces it delivers itself. Spawning
// creates the runtime if this is its first use.
//
// Cancel() may be called from any thread (for example from a Python callback), any number of
// times, also after the operation has ended. It asks the operation to stop at its current or next
// step: the step ends by throwing the runtime's cancellation (runtime/task.h), the operation's
// destructors run, and nothing after that step happens. Work already handed to a server is not
// recalled. An operation cancelled before its first step never starts; it is destroyed, with its
// arguments, all the same.
//
// An exception other than that cancellation escaping an operation is a fault of the library and
// ends the process.
#pragma once

#include <memory>

#include "runtime/task.h"

namespace veln::runtime {

class CancelHandle {
 public:
  // Requests cancellation. Thread-safe; returns at once.
  void Cancel() const;

 private:
  struct State;
  friend CancelHandle Spawn(Task<void> operation);

  explicit CancelHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

CancelHandle Spawn(Task<void> operation);

}  // namespace veln::runtime

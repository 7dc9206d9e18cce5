#include "python/kit/interpreter_lock.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace veln::py {
namespace {

// States of threads that have ended, for the next holder of the lock to delete.
std::mutex ended_mutex;
std::vector<PyThreadState*> ended_states;
std::atomic<bool> any_ended{false};

// The state this thread keeps, handed over for deletion when the thread ends. Without the lock:
// the thread may end while another holds it, or once the interpreter is gone (then the state is
// the interpreter's to have freed, and nothing touches it any more).
struct KeptState {
  PyThreadState* state = nullptr;
  ~KeptState() {
    if (state == nullptr) return;
    const std::lock_guard lock(ended_mutex);
    ended_states.push_back(state);
    any_ended.store(true, std::memory_order_release);
  }
};

thread_local KeptState kept;

void KeepThisThreadsState() {
  if (kept.state != nullptr || PyGILState_GetThisThreadState() != nullptr) return;
  // The first Ensure creates this thread's state; it is never released, so the state stays.
  PyGILState_Ensure();
  kept.state = PyEval_SaveThread();
}

void DeleteEndedStates() {
  if (!any_ended.load(std::memory_order_acquire)) return;
  std::vector<PyThreadState*> states;
  {
    const std::lock_guard lock(ended_mutex);
    states = std::exchange(ended_states, {});
    any_ended.store(false, std::memory_order_relaxed);
  }
  for (PyThreadState* state : states) {
    PyThreadState_Clear(state);
    PyThreadState_Delete(state);
  }
}

}  // namespace

InterpreterLock::InterpreterLock() {
  KeepThisThreadsState();
  state_ = PyGILState_Ensure();
  DeleteEndedStates();
}

}  // namespace veln::py

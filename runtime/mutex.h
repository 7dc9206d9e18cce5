// Mutex: an asynchronous mutual-exclusion lock that serves its waiters first come, first served.
// Lock() suspends the calling task (never a thread) until every earlier waiter has had and
// released the lock. A cancelled waiter leaves the line without taking the lock.
//
// The mutex guards nothing by itself: its owner keeps the guarded value beside it. Guards keep the
// lock's state alive, so a guard may outlive the Mutex object.
#pragma once

#include <cstddef>
#include <memory>

#include "runtime/fair_lock.h"
#include "runtime/lock_guard.h"
#include "runtime/task.h"

namespace veln::runtime {

class Mutex {
 public:
  Mutex() : lock_(FairLock::Create()) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  Task<LockGuard> Lock() { return lock_->Acquire(LockMode::kExclusive); }

  // Number of tasks waiting in line; for diagnostics and tests.
  std::size_t waiting() const { return lock_->waiting(); }

 private:
  std::shared_ptr<FairLock> lock_;
};

}  // namespace veln::runtime

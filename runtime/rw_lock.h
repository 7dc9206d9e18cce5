// RwLock: an asynchronous read-write lock that serves its waiters first come, first served.
// Read() grants shared access, which excludes writers only; Write() grants exclusive access.
// Requests of either kind are granted in arrival order: a writer waits for the readers granted
// before it, and readers that arrive after a waiting writer wait behind it. A cancelled waiter
// leaves the line without taking the lock, and those behind it move up.
//
// Guards keep the lock's state alive, so a guard may outlive the RwLock object.
#pragma once

#include <cstddef>
#include <memory>

#include "runtime/fair_lock.h"
#include "runtime/lock_guard.h"
#include "runtime/task.h"

namespace veln::runtime {

class RwLock {
 public:
  RwLock() : lock_(FairLock::Create()) {}
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  Task<LockGuard> Read() { return lock_->Acquire(LockMode::kShared); }
  Task<LockGuard> Write() { return lock_->Acquire(LockMode::kExclusive); }

  // Number of tasks waiting in line; for diagnostics and tests.
  std::size_t waiting() const { return lock_->waiting(); }

 private:
  std::shared_ptr<FairLock> lock_;
};

}  // namespace veln::runtime

// FairLock: the first-come, first-served lock behind Mutex and RwLock. It is held exclusively by
// one holder or shared by any number of holders, and requests are granted strictly in arrival
// order: a request is granted only when every earlier request has been, so a waiting exclusive
// request holds back shared requests that arrive after it, and it waits for the shared holders
// granted before it.
//
// A waiting request whose task is cancelled leaves the queue without taking the lock, and the
// requests behind it move up. A grant that crosses such a cancellation is not lost: the guard
// reaches the task, which releases it as it unwinds.
//
// Shared ownership: guards, and waiting requests, keep the lock alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "runtime/lock_guard.h"
#include "runtime/task.h"

namespace veln::runtime {

class FairLock : public std::enable_shared_from_this<FairLock> {
 public:
  static std::shared_ptr<FairLock> Create();
  ~FairLock();

  FairLock(const FairLock&) = delete;
  FairLock& operator=(const FairLock&) = delete;

  // Waits in line for the lock in the given mode. Cancellable while waiting.
  Task<LockGuard> Acquire(LockMode mode);

  // Number of requests waiting in line; for diagnostics and tests.
  std::size_t waiting() const;

 private:
  friend class LockGuard;
  struct Waiter;

  FairLock();

  // The body of Acquire; it owns a reference, so the lock outlives a request made just before
  // its owner dropped it.
  static Task<LockGuard> WaitInLine(std::shared_ptr<FairLock> self, LockMode mode);
  // Queues the request of the task whose completion handler is given, or grants it at once. Runs
  // on that task's executor.
  template <class Handler>
  void Enqueue(LockMode mode, Handler handler);

  bool Grantable(LockMode mode) const;  // caller holds mutex_
  void Take(LockMode mode);             // caller holds mutex_
  void Release(LockMode mode);
  // Moves the grantable requests at the head of the queue into `granted`; caller holds mutex_.
  void GrantWaiting(std::list<Waiter>& granted);
  void Complete(std::list<Waiter>& granted);
  void CancelWaiter(std::uint64_t id);

  mutable std::mutex mutex_;
  std::size_t shared_holders_ = 0;
  bool exclusive_holder_ = false;
  std::uint64_t next_waiter_id_ = 0;
  std::list<Waiter> queue_;
};

}  // namespace veln::runtime

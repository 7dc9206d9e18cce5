/*
 * Grants a lock in arrival order to coroutines that suspend instead of blocking a thread. A
 * request takes the lock at once when nobody queues and its mode fits; otherwise its completion
 * handler joins the queue. Releases and cancellations both rescan the head of the queue under the
 * mutex, collect the grantable waiters in a local list, and post their handlers after unlocking.
 * Holder state is updated before a handler is posted, so each posted guard stands for a hold
 * already counted.
 */
#include "runtime/fair_lock.h"

#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>

namespace veln::runtime {

namespace asio = boost::asio;
using boost::system::error_code;
using GrantHandler = asio::any_completion_handler<void(error_code, LockGuard)>;

struct FairLock::Waiter {
  std::uint64_t id;
  LockMode mode;
  asio::any_io_executor executor;  // the waiting task's, where it resumes
  GrantHandler handler;
};

std::shared_ptr<FairLock> FairLock::Create() { return std::shared_ptr<FairLock>(new FairLock()); }

FairLock::FairLock() = default;
FairLock::~FairLock() = default;

// The reference is taken during the call itself, before the coroutine's body needs it.
Task<LockGuard> FairLock::Acquire(LockMode mode) { return WaitInLine(shared_from_this(), mode); }

Task<LockGuard> FairLock::WaitInLine(std::shared_ptr<FairLock> self, LockMode mode) {
  bool taken = false;
  {
    std::lock_guard lock(self->mutex_);
    // Grantable ignores the queue, so the empty check keeps the order: with a shared holder and an
    // exclusive request waiting, a new shared request would fit but must line up.
    if (self->queue_.empty() && self->Grantable(mode)) {
      self->Take(mode);
      taken = true;
    }
  }
  if (taken) co_return LockGuard(std::move(self), mode);

  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                          void(error_code, LockGuard)>(
      [&self, mode](auto handler) { self->Enqueue(mode, std::move(handler)); },
      asio::use_awaitable);
}

template <class Handler>
void FairLock::Enqueue(LockMode mode, Handler handler) {
  // The slot, and below the executor, must be read before the handler is moved into the queue.
  auto slot = asio::get_associated_cancellation_slot(handler);
  std::list<Waiter> granted;
  std::uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = next_waiter_id_++;
    asio::any_io_executor executor = asio::get_associated_executor(handler);
    queue_.push_back(Waiter{id, mode, std::move(executor), GrantHandler(std::move(handler))});
    // The lock may have been released since the first look.
    GrantWaiting(granted);
  }
  // The slot is used on the task's own executor, as the cancellation is, so it cannot race with
  // it; a grant made meanwhile reaches the task only after this returns.
  const bool waiting = granted.empty() || granted.back().id != id;
  // This request joined at the tail, so if it was granted it is the last entry of the list.
  if (waiting && slot.is_connected()) {
    slot.assign(
        [self = shared_from_this(), id](asio::cancellation_type) { self->CancelWaiter(id); });
  }
  Complete(granted);
}

std::size_t FairLock::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool FairLock::Grantable(LockMode mode) const {
  if (exclusive_holder_) return false;
  return mode == LockMode::kShared || shared_holders_ == 0;
}

void FairLock::Take(LockMode mode) {
  if (mode == LockMode::kExclusive) {
    exclusive_holder_ = true;
  } else {
    ++shared_holders_;
  }
}

void FairLock::Release(LockMode mode) {
  std::list<Waiter> granted;
  {
    std::lock_guard lock(mutex_);
    if (mode == LockMode::kExclusive) {
      exclusive_holder_ = false;
    } else {
      --shared_holders_;
    }
    GrantWaiting(granted);
  }
  Complete(granted);
}

// With the lock free and shared, shared, exclusive, shared queued, the first two are granted and
// the loop stops at the exclusive one; the last shared request stays behind it.
void FairLock::GrantWaiting(std::list<Waiter>& granted) {
  while (!queue_.empty() && Grantable(queue_.front().mode)) {
    Take(queue_.front().mode);
    granted.splice(granted.end(), queue_, queue_.begin());
  }
}

// Resumes each granted task on its own executor, never inline: a release may happen in any
// task's destructor.
void FairLock::Complete(std::list<Waiter>& granted) {
  for (Waiter& waiter : granted) {
    asio::post(waiter.executor, [handler = std::move(waiter.handler),
                                 guard = LockGuard(shared_from_this(), waiter.mode)]() mutable {
      std::move(handler)(error_code(), std::move(guard));
    });
  }
}

// An id no longer queued was already granted, so nothing happens here and its guard still arrives.
void FairLock::CancelWaiter(std::uint64_t id) {
  std::list<Waiter> cancelled;
  std::list<Waiter> granted;
  {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (it->id == id) {
        cancelled.splice(cancelled.end(), queue_, it);
        break;
      }
    }
    // Requests held back only by the one that left may go now.
    if (!cancelled.empty()) GrantWaiting(granted);
  }
  for (Waiter& waiter : cancelled) {
    asio::post(waiter.executor, [handler = std::move(waiter.handler)]() mutable {
      // The guard is empty because a queued request never took the lock.
      std::move(handler)(asio::error::operation_aborted, LockGuard());
    });
  }
  Complete(granted);
}

void LockGuard::Release() {
  if (lock_ == nullptr) return;
  // The local reference keeps the lock, and the mutex inside it, alive until its Release returns,
  // even if this guard was the last owner.
  std::shared_ptr<FairLock> lock = std::move(lock_);
  lock_.reset();
  lock->Release(mode_);
}

}  // namespace veln::runtime

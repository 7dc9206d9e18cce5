/*
 * Submit queues a job and either starts a detached thread or wakes an idle one, while ThreadLoop
 * takes jobs in arrival order and runs them without the lock.
 */
#include "runtime/blocking_pool.h"

#include <thread>

namespace veln::runtime {

void BlockingPool::Submit(BlockingJob job) {
  std::unique_lock lock(mutex_);
  jobs_.push_back(std::move(job));
  // Idle threads already woken for earlier jobs are not free for this one.
  const bool start_thread = jobs_.size() > idle_ && threads_ < kMaxThreads;
  // Counted before the lock is released, so concurrent submits cannot exceed kMaxThreads.
  if (start_thread) ++threads_;
  lock.unlock();
  if (start_thread) {
    std::thread([this] { ThreadLoop(); }).detach();
  } else {
    wake_.notify_one();
  }
}

void BlockingPool::ThreadLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    // The predicate is tested before sleeping, so a job queued while no thread was waiting is
    // still found.
    const bool have_job = wake_.wait_for(lock, kIdleTimeout, [this] { return !jobs_.empty(); });
    --idle_;
    if (!have_job) {
      --threads_;
      return;
    }
    BlockingJob job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace veln::runtime

// BlockingPool: threads for work that blocks (file or HTTP transfers, taking the Python interpreter
// lock), kept off the runtime's worker threads so that blocking never stalls other operations.
//
// The pool starts empty and adds a thread whenever a job arrives and no thread is free, up to a
// large limit, so one blocked job never holds back another. A thread that has been idle for a
// while ends. Threads are detached; the pool, like the runtime that owns it, is never destroyed.
// Tasks use it through RunBlocking (runtime/blocking.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace veln::runtime {

// A move-only job for the pool: any callable taking no arguments.
class BlockingJob {
 public:
  template <class F>
  explicit BlockingJob(F f) : impl_(std::make_unique<Impl<F>>(std::move(f))) {}

  void operator()() { impl_->Run(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void Run() = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : f(std::move(f)) {}
    void Run() override { f(); }
    F f;
  };

  std::unique_ptr<Base> impl_;
};

class BlockingPool {
 public:
  static constexpr std::size_t kMaxThreads = 512;
  static constexpr std::chrono::seconds kIdleTimeout{10};

  BlockingPool() = default;
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues the job; it runs on a pool thread. Any thread may submit.
  void Submit(BlockingJob job);

 private:
  void ThreadLoop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<BlockingJob> jobs_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
};

}  // namespace veln::runtime

// The process-wide asynchronous runtime: a multi-threaded executor with I/O and timer drivers (one
// worker thread per available CPU) and a separate, growing pool of threads for blocking work.
//
// There is one runtime per process. It is created, thread-safely, by the first call of Get();
// nothing starts before that (loading the library starts no thread). It is never shut down: there
// is no exit handler, its threads are never joined, and operations started on it are detached.
#pragma once

#include <cstddef>
#include <memory>

#include <boost/asio/any_io_executor.hpp>

namespace veln::runtime {

class BlockingPool;

class Runtime {
 public:
  // The runtime, created on the first call.
  static Runtime& Get();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The executor of the worker threads. Operations are spawned on strands of it (runtime/spawn.h);
  // timers and sockets are created on it.
  boost::asio::any_io_executor executor() const;

  // Number of worker threads (available CPUs, at least 1).
  std::size_t worker_count() const { return worker_count_; }

  // The pool for work that blocks a thread (runtime/blocking.h is the way tasks use it).
  BlockingPool& blocking_pool() { return *blocking_pool_; }

 private:
  struct Workers;

  Runtime();
  ~Runtime() = delete;  // lives until the process ends

  std::size_t worker_count_;
  std::unique_ptr<Workers> workers_;
  std::unique_ptr<BlockingPool> blocking_pool_;
};

}  // namespace veln::runtime

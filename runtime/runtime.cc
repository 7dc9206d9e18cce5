#include "runtime/runtime.h"

#include <algorithm>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "runtime/blocking_pool.h"

namespace veln::runtime {

struct Runtime::Workers {
  explicit Workers(std::size_t threads) : pool(threads) {}
  boost::asio::thread_pool pool;
};

Runtime& Runtime::Get() {
  // Allocated once and never freed, so no destructor runs at exit while worker threads may still
  // be busy.
  static Runtime* const instance = new Runtime();
  return *instance;
}

Runtime::Runtime()
    : worker_count_(std::max(1u, std::thread::hardware_concurrency())),
      workers_(std::make_unique<Workers>(worker_count_)),
      blocking_pool_(std::make_unique<BlockingPool>()) {}

boost::asio::any_io_executor Runtime::executor() const { return workers_->pool.get_executor(); }

}  // namespace veln::runtime

#include "runtime/blocking.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/spawn.h"
#include "runtime/timer.h"
#include "tests/runtime/on_exit.h"
#include "tests/runtime/run_sync.h"

namespace veln::runtime {
namespace {

using namespace std::chrono_literals;
using testing::OnExit;
using testing::RunSync;

TEST(RunBlocking, ReturnsTheResultToTheAwaitingTask) {
  auto task = []() -> Task<std::string> {
    std::string prefix = "blocking ";
    // The function may use the task's locals; move-only results are fine.
    std::unique_ptr<int> value = co_await RunBlocking([&] { return std::make_unique<int>(7); });
    co_await RunBlocking([&] { prefix += "pool "; });
    co_return prefix + std::to_string(*value);
  };
  EXPECT_EQ(RunSync(task()), "blocking pool 7");
}

TEST(RunBlocking, PassesAnExceptionOfTheFunctionToTheTask) {
  auto task = []() -> Task<std::string> {
    try {
      co_await RunBlocking([]() -> int { throw std::runtime_error("disk on fire"); });
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
    co_return "no exception";
  };
  EXPECT_EQ(RunSync(task()), "disk on fire");
}

// A gate that a number of parties pass only together; times out instead of hanging.
class Gate {
 public:
  explicit Gate(std::size_t parties) : missing_(parties) {}
  bool Arrive() {
    std::unique_lock lock(mutex_);
    if (--missing_ == 0) all_.notify_all();
    return all_.wait_for(lock, 60s, [this] { return missing_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  std::size_t missing_;
};

TEST(RunBlocking, BlockedFunctionsDoNotHoldBackEachOtherOrTheWorkers) {
  // More blocked functions at once than there are worker threads: they all run at the same time,
  // on threads of their own, while the workers stay free.
  const std::size_t parties = Runtime::Get().worker_count() + 4;
  Gate gate(parties);
  std::vector<std::future<bool>> passed;
  for (std::size_t i = 0; i < parties; ++i) {
    std::promise<bool> result;
    passed.push_back(result.get_future());
    Spawn([](Gate& gate, std::promise<bool> result) -> Task<void> {
      result.set_value(co_await RunBlocking([&] { return gate.Arrive(); }));
    }(gate, std::move(result)));
  }
  EXPECT_EQ(RunSync([]() -> Task<int> { co_return 1; }()), 1);
  for (auto& p : passed) EXPECT_TRUE(p.get());
}

TEST(RunBlocking, CancellationWaitsForTheFunctionAndStopsAtTheNextStep) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::promise<void> exited;
  std::atomic<bool> function_finished = false;
  std::atomic<bool> rest_of_step = false;
  std::atomic<bool> next_step = false;
  auto task = [&]() -> Task<void> {
    OnExit on_exit(exited);
    co_await RunBlocking([&] {
      started.set_value();
      released.wait();
      function_finished = true;
    });
    rest_of_step = true;
    co_await Sleep(0ms);
    next_step = true;
  };
  CancelHandle handle = Spawn(task());
  started.get_future().wait();
  handle.Cancel();
  release.set_value();
  exited.get_future().wait();
  EXPECT_TRUE(function_finished);
  // The step that was running completes; the operation stops at the next one.
  EXPECT_TRUE(rest_of_step);
  EXPECT_FALSE(next_step);
}

TEST(RunBlockingWithStop, AnUncancelledTaskGetsTheResultOfAStoppableFunction) {
  auto task = []() -> Task<std::string> {
    const std::string name = "pool";
    co_return co_await RunBlockingWithStop([&](std::stop_token stop) {
      return name + (stop.stop_possible() && !stop.stop_requested() ? " ran" : " stopped");
    });
  };
  EXPECT_EQ(RunSync(task()), "pool ran");
}

TEST(RunBlockingWithStop, CancellationStopsTheFunctionAndEndsTheTaskAtThatStep) {
  std::promise<void> started;
  std::promise<void> exited;
  std::atomic<bool> saw_stop = false;
  std::atomic<bool> function_returned = false;
  std::atomic<bool> rest_of_step = false;
  auto task = [&]() -> Task<void> {
    OnExit on_exit(exited);
    const int result = co_await RunBlockingWithStop([&](std::stop_token stop) {
      started.set_value();
      // Blocks until asked to stop; the bound only keeps a broken link from hanging the test.
      std::mutex mutex;
      std::condition_variable_any never;
      std::unique_lock lock(mutex);
      saw_stop = never.wait_for(lock, stop, 60s, [] { return false; }) || stop.stop_requested();
      function_returned = true;
      return 1;
    });
    rest_of_step = result == 1;
  };
  CancelHandle handle = Spawn(task());
  started.get_future().wait();
  handle.Cancel();
  exited.get_future().wait();
  EXPECT_TRUE(saw_stop);
  // The task waited for the function, then dropped its result and went no further.
  EXPECT_TRUE(function_returned);
  EXPECT_FALSE(rest_of_step);
}

TEST(RunBlockingWithStop, AFunctionThatIgnoresTheStopStillHasItsResultDropped) {
  // The function cancels its own task and returns normally: the cancellation reaches the task's
  // executor before the completion does, and the task must not go on with the result.
  std::promise<CancelHandle> handle;
  std::shared_future<CancelHandle> spawned = handle.get_future().share();
  std::promise<void> exited;
  std::atomic<bool> rest_of_step = false;
  auto task = [&]() -> Task<void> {
    OnExit on_exit(exited);
    co_await RunBlockingWithStop([&](std::stop_token) { spawned.get().Cancel(); });
    rest_of_step = true;
  };
  handle.set_value(Spawn(task()));
  exited.get_future().wait();
  EXPECT_FALSE(rest_of_step);
}

}  // namespace
}  // namespace veln::runtime

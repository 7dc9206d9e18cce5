/*
 * Tests sleeping and time limits: a sleep lasts at least its duration, and WithTimeout gives
 * either the operation's result or TimedOut, with the losing operation torn down first. Cancelling
 * the caller reaches the operation inside. One branch is usually given an hour, so the outcome
 * does not hinge on close timing, and OnExit shows when a coroutine's locals are gone.
 */
#include "runtime/timer.h"

#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "runtime/spawn.h"
#include "tests/runtime/on_exit.h"
#include "tests/runtime/run_sync.h"

namespace veln::runtime {
namespace {

using namespace std::chrono_literals;
using testing::OnExit;
using testing::RunSync;

// A sleep ends, and never before its duration has passed on the steady clock (a zero sleep ends
// too).
TEST(Sleep, EndsNoEarlierThanItsDuration) {
  // Both clock readings are taken inside the task; timing around RunSync would add the thread
  // hand-over and could hide a sleep that ended early.
  const Clock::duration slept = RunSync([]() -> Task<Clock::duration> {
    co_await Sleep(0ms);
    const Clock::time_point start = Clock::now();
    co_await Sleep(20ms);
    co_return Clock::now() - start;
  }());
  EXPECT_GE(slept, 20ms);
}

Task<int> AfterSleep(Clock::duration duration, int value, std::promise<void>& exited) {
  OnExit on_exit(exited);
  co_await Sleep(duration);
  co_return value;
}

TEST(WithTimeout, GivesTheResultOfAnOperationThatFinishesFirst) {
  std::promise<void> exited;
  Result<int, TimedOut> result = RunSync(WithTimeout(AfterSleep(0ms, 7, exited), 1h));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, 7);

  // A void operation has no value to return, so the outcome is a Status instead of a Result.
  Status<TimedOut> done = RunSync(WithTimeout([]() -> Task<void> { co_return; }(), 1h));
  EXPECT_TRUE(done.ok());
}

TEST(WithTimeout, CancelsAnOperationThatOutlastsTheLimit) {
  std::promise<void> exited;
  std::future<void> operation_exited = exited.get_future();
  Result<int, TimedOut> result = RunSync(WithTimeout(AfterSleep(1h, 7, exited), 1ms));
  EXPECT_FALSE(result.ok());
  // The losing operation has been torn down before the time-out was reported.
  EXPECT_EQ(operation_exited.wait_for(0s), std::future_status::ready);

  // A zero limit means immediate expiry, not the absence of a limit.
  Status<TimedOut> stalled = RunSync(WithTimeout(Sleep(1h), 0ms));
  EXPECT_FALSE(stalled.ok());
}

Task<void> SignalAndSleep(std::promise<void>& started, std::promise<void>& exited) {
  OnExit on_exit(exited);
  started.set_value();
  co_await Sleep(1h);
}

TEST(WithTimeout, CancellingTheCallerCancelsBothBranches) {
  std::promise<void> operation_started;
  std::promise<void> operation_exited;
  std::promise<void> caller_exited;
  std::atomic<bool> caller_resumed = false;
  // The coroutine reaches its captures through this lambda object, so the lambda must outlive the
  // task; waiting for caller_exited below ensures that.
  auto caller = [&]() -> Task<void> {
    OnExit on_exit(caller_exited);
    (void)co_await WithTimeout(SignalAndSleep(operation_started, operation_exited), 1h);
    caller_resumed = true;
  };
  CancelHandle handle = Spawn(caller());
  // Makes sure the operation's on_exit exists before the cancel; otherwise operation_exited might
  // never be fulfilled.
  operation_started.get_future().wait();
  handle.Cancel();
  operation_exited.get_future().wait();
  caller_exited.get_future().wait();
  EXPECT_FALSE(caller_resumed);
}

}  // namespace
}  // namespace veln::runtime

/*
 * Follows spawned tasks through running, cancellation and failure: they run off the calling
 * thread, can be cancelled early, repeatedly or after their end, and take the process down if an
 * exception escapes. Tasks report through promises, with OnExit signalling teardown. Tests wait
 * for those signals before reading the flags, because the tasks hold references to the test's
 * locals.
 */
#include "runtime/spawn.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/timer.h"
#include "tests/runtime/on_exit.h"
#include "tests/runtime/run_sync.h"

namespace veln::runtime {
namespace {

using namespace std::chrono_literals;
using testing::OnExit;
using testing::RunSync;

Task<std::thread::id> CurrentThread() { co_return std::this_thread::get_id(); }

TEST(Spawn, RunsOnAWorkerThread) {
  EXPECT_NE(RunSync(CurrentThread()), std::this_thread::get_id());
}

// Sleeps for an hour unless cancelled; records whether it got past the sleep.
Task<void> SleepLong(std::promise<void>& started, std::promise<void>& exited,
                     std::atomic<bool>& woke) {
  OnExit on_exit(exited);
  started.set_value();
  co_await Sleep(1h);
  woke = true;
}

TEST(Spawn, CancelFromAnotherThreadStopsTheOperationAtItsStep) {
  std::promise<void> started;
  std::promise<void> exited;
  std::atomic<bool> woke = false;
  CancelHandle handle = Spawn(SleepLong(started, exited, woke));
  // Without this wait the cancel could land before the body has run; on_exit would then not exist
  // and the wait for exited could block forever.
  started.get_future().wait();
  std::thread([handle] { handle.Cancel(); }).join();
  exited.get_future().wait();
  EXPECT_FALSE(woke);
}

TEST(Spawn, AnOperationCancelledAtOnceIsDestroyedWithItsArguments) {
  std::promise<void> argument_destroyed;
  std::atomic<bool> ran_to_end = false;
  auto operation = [](std::unique_ptr<OnExit> argument [[maybe_unused]],
                      std::atomic<bool>& ran_to_end) -> Task<void> {
    co_await Sleep(1h);
    ran_to_end = true;
  };
  // The cancel may arrive before the body's first step, so OnExit travels as an argument: the
  // coroutine frame owns it from the call on, whether or not the body runs.
  CancelHandle handle = Spawn(operation(std::make_unique<OnExit>(argument_destroyed), ran_to_end));
  handle.Cancel();
  argument_destroyed.get_future().wait();
  EXPECT_FALSE(ran_to_end);
}

TEST(Spawn, CancelIsRepeatableAndHarmlessAfterTheEnd) {
  std::promise<void> started;
  std::promise<void> exited;
  std::atomic<bool> woke = false;
  CancelHandle handle = Spawn(SleepLong(started, exited, woke));
  started.get_future().wait();
  handle.Cancel();
  handle.Cancel();
  exited.get_future().wait();
  handle.Cancel();
  EXPECT_FALSE(woke);

  // An operation that ended on its own.
  std::promise<void> finished;
  CancelHandle done = Spawn([](std::promise<void>& finished) -> Task<void> {
    finished.set_value();
    co_return;
  }(finished));
  finished.get_future().wait();
  // The promise is fulfilled inside the body, so this cancel may meet a task that is just ending
  // or has already ended.
  done.Cancel();
  EXPECT_NE(RunSync(CurrentThread()), std::this_thread::get_id());  // the runtime still runs
}

Task<void> Throw() {
  co_await Sleep(0ms);
  throw std::runtime_error("not a value");
}

TEST(SpawnDeathTest, AnEscapingExceptionEndsTheProcess) {
  // The threadsafe style re-executes the test binary for the child; a plain fork would not carry
  // over runtime threads started by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Spawn(Throw());
        std::this_thread::sleep_for(1h);
      },
      "exception escaped an operation: not a value");
}

}  // namespace
}  // namespace veln::runtime

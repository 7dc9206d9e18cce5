// The FIFO mutex and read-write lock under contention on the multi-threaded runtime, and their
// behaviour when waiters or holders are cancelled or fail.
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "runtime/mutex.h"
#include "runtime/rw_lock.h"
#include "runtime/spawn.h"
#include "runtime/timer.h"
#include "tests/runtime/on_exit.h"
#include "tests/runtime/run_sync.h"

namespace veln::runtime {
namespace {

using namespace std::chrono_literals;
using testing::OnExit;
using testing::RunSync;
using testing::WaitUntil;

// Holds a guard until `release` is fulfilled, without blocking a worker thread.
Task<void> HoldUntil(Task<LockGuard> acquire, std::promise<void> acquired,
                     std::shared_future<void> release) {
  LockGuard guard = co_await std::move(acquire);
  acquired.set_value();
  co_await RunBlocking([&] { release.wait(); });
}

// A holder started on the runtime; the lock is held once the constructor returns.
class Holder {
 public:
  explicit Holder(Task<LockGuard> acquire) {
    std::promise<void> acquired;
    std::future<void> held = acquired.get_future();
    Spawn(HoldUntil(std::move(acquire), std::move(acquired), release_.get_future().share()));
    held.wait();
  }
  ~Holder() { Release(); }
  void Release() {
    if (!released_) release_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> release_;
  bool released_ = false;
};

// Whether the lock can be taken now (within a generous limit, so a lost lock fails the test
// instead of hanging it).
bool CanTake(Task<LockGuard> acquire) { return RunSync(WithTimeout(std::move(acquire), 30s)).ok(); }

// Records the order in which waiters get the lock and whether exclusion ever breaks.
struct Probe {
  void Granted(int id) {
    std::lock_guard lock(mutex);
    order.push_back(id);
  }

  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> readers = 0;
  std::atomic<int> writers = 0;
  std::atomic<bool> violated = false;
};

Task<void> Writer(Task<LockGuard> acquire, Probe& probe, int id, std::latch& done) {
  {
    LockGuard guard = co_await std::move(acquire);
    if (++probe.writers != 1 || probe.readers != 0) probe.violated = true;
    probe.Granted(id);
    co_await Sleep(1ms);  // gives a wrongly admitted holder the chance to show
    --probe.writers;
  }
  done.count_down();
}

TEST(Mutex, GrantsInArrivalOrderUnderContention) {
  Mutex mutex;
  Probe probe;
  constexpr int kWaiters = 64;
  std::latch done(kWaiters);
  {
    Holder first(mutex.Lock());
    for (int id = 0; id < kWaiters; ++id) {
      Spawn(Writer(mutex.Lock(), probe, id, done));
      WaitUntil([&] { return mutex.waiting() == static_cast<std::size_t>(id) + 1; });
    }
  }
  done.wait();
  EXPECT_FALSE(probe.violated);
  std::vector<int> expected(kWaiters);
  for (int id = 0; id < kWaiters; ++id) expected[id] = id;
  EXPECT_EQ(probe.order, expected);
}

// Readers of one batch (consecutive readers in the line) hold together: each keeps its guard
// until the whole batch has been granted, which only happens if they share the lock.
struct Batch {
  explicit Batch(int size) : size(size) {}
  const int size;
  std::atomic<int> granted = 0;
  std::atomic<int> saw_whole_batch = 0;
};

Task<void> Reader(Task<LockGuard> acquire, Probe& probe, Batch& batch, int id, std::latch& done) {
  {
    LockGuard guard = co_await std::move(acquire);
    ++probe.readers;
    if (probe.writers != 0) probe.violated = true;
    probe.Granted(id);
    ++batch.granted;
    for (int i = 0; i < 10000 && batch.granted < batch.size; ++i) co_await Sleep(1ms);
    if (batch.granted == batch.size) ++batch.saw_whole_batch;
    --probe.readers;
  }
  done.count_down();
}

TEST(RwLock, ServesReadersAndWritersInArrivalOrder) {
  // Readers share, writers are exclusive, and a waiting writer holds back later readers.
  const std::string line = "RRWRRRWWRWRRRRRWRRWWRRRRRRRRW";
  RwLock lock;
  Probe probe;
  std::vector<int> batch_of;     // by waiter id
  std::vector<char> batch_kind;  // 'R' or 'W'
  std::vector<std::unique_ptr<Batch>> batches;
  std::vector<int> sizes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == 'W' || i == 0 || line[i - 1] == 'W') {
      sizes.push_back(0);
      batch_kind.push_back(line[i]);
    }
    batch_of.push_back(static_cast<int>(sizes.size()) - 1);
    ++sizes.back();
  }
  for (int size : sizes) batches.push_back(std::make_unique<Batch>(size));

  std::latch done(static_cast<std::ptrdiff_t>(line.size()));
  {
    Holder first(lock.Write());
    for (std::size_t id = 0; id < line.size(); ++id) {
      Batch& batch = *batches[batch_of[id]];
      if (line[id] == 'R') {
        Spawn(Reader(lock.Read(), probe, batch, static_cast<int>(id), done));
      } else {
        Spawn(Writer(lock.Write(), probe, static_cast<int>(id), done));
      }
      WaitUntil([&] { return lock.waiting() == id + 1; });
    }
  }
  done.wait();

  EXPECT_FALSE(probe.violated);
  ASSERT_EQ(probe.order.size(), line.size());
  // Batches are served one after another, in arrival order; within a batch of readers any order.
  for (std::size_t i = 1; i < probe.order.size(); ++i) {
    EXPECT_LE(batch_of[probe.order[i - 1]], batch_of[probe.order[i]]) << "at grant " << i;
  }
  for (std::size_t b = 0; b < batches.size(); ++b) {
    if (batch_kind[b] == 'R') {
      EXPECT_EQ(batches[b]->saw_whole_batch, batches[b]->size) << "batch " << b;
    }
  }
}

TEST(RwLock, ExclusionHoldsWhenManyTasksArriveAtOnce) {
  // No arrival order is arranged here: tasks on many threads race for the lock.
  constexpr int kTasks = 300;
  RwLock lock;
  Probe probe;
  std::vector<std::unique_ptr<Batch>> singles;
  std::latch done(kTasks);
  for (int id = 0; id < kTasks; ++id) {
    if (id % 3 == 0) {
      Spawn(Writer(lock.Write(), probe, id, done));
    } else {
      singles.push_back(std::make_unique<Batch>(1));
      Spawn(Reader(lock.Read(), probe, *singles.back(), id, done));
    }
  }
  done.wait();
  EXPECT_FALSE(probe.violated);
  EXPECT_EQ(probe.order.size(), static_cast<std::size_t>(kTasks));
  EXPECT_EQ(lock.waiting(), 0u);
  EXPECT_TRUE(CanTake(lock.Write()));
}

TEST(RwLock, ReadersShareWhenNoWriterWaits) {
  RwLock lock;
  Holder first(lock.Read());
  Holder second(lock.Read());
  EXPECT_TRUE(CanTake(lock.Read()));
  EXPECT_EQ(lock.waiting(), 0u);
}

// Waits for the lock; records whether it got it and when its task has ended.
Task<void> Waiter(Task<LockGuard> acquire, std::atomic<bool>& acquired,
                  std::promise<void>& exited) {
  OnExit on_exit(exited);
  LockGuard guard = co_await std::move(acquire);
  acquired = true;
}

TEST(RwLock, AWaitingWriterHoldsBackLaterReaders) {
  RwLock lock;
  Holder reading(lock.Read());
  std::atomic<bool> writer_acquired = false;
  std::promise<void> writer_exited;
  Spawn(Waiter(lock.Write(), writer_acquired, writer_exited));
  WaitUntil([&] { return lock.waiting() == 1; });

  // A reader that comes now waits behind the writer, although the lock is only read-held; the
  // time limit ends its wait, and it leaves the line.
  EXPECT_FALSE(RunSync(WithTimeout(lock.Read(), 20ms)).ok());
  EXPECT_EQ(lock.waiting(), 1u);
  EXPECT_FALSE(writer_acquired);

  reading.Release();
  writer_exited.get_future().wait();
  EXPECT_TRUE(writer_acquired);
}

TEST(Mutex, CancelledWaiterLeavesTheLineWithoutTakingTheLock) {
  Mutex mutex;
  std::atomic<bool> cancelled_acquired = false;
  std::atomic<bool> next_acquired = false;
  std::promise<void> cancelled_exited;
  std::promise<void> next_exited;
  {
    Holder holder(mutex.Lock());
    CancelHandle cancelled = Spawn(Waiter(mutex.Lock(), cancelled_acquired, cancelled_exited));
    WaitUntil([&] { return mutex.waiting() == 1; });
    Spawn(Waiter(mutex.Lock(), next_acquired, next_exited));
    WaitUntil([&] { return mutex.waiting() == 2; });

    cancelled.Cancel();
    cancelled_exited.get_future().wait();
    EXPECT_EQ(mutex.waiting(), 1u);
    EXPECT_FALSE(next_acquired);
  }
  next_exited.get_future().wait();
  EXPECT_FALSE(cancelled_acquired);
  EXPECT_TRUE(next_acquired);
  EXPECT_TRUE(CanTake(mutex.Lock()));
}

TEST(RwLock, CancelledWriterNoLongerHoldsBackLaterReaders) {
  RwLock lock;
  std::atomic<bool> writer_acquired = false;
  std::atomic<bool> reader_acquired = false;
  std::promise<void> writer_exited;
  std::promise<void> reader_exited;
  Holder reading(lock.Read());
  CancelHandle writer = Spawn(Waiter(lock.Write(), writer_acquired, writer_exited));
  WaitUntil([&] { return lock.waiting() == 1; });
  Spawn(Waiter(lock.Read(), reader_acquired, reader_exited));
  WaitUntil([&] { return lock.waiting() == 2; });

  writer.Cancel();
  // The later reader joins the reader that still holds the lock.
  reader_exited.get_future().wait();
  writer_exited.get_future().wait();
  EXPECT_TRUE(reader_acquired);
  EXPECT_FALSE(writer_acquired);
  reading.Release();
  EXPECT_TRUE(CanTake(lock.Write()));
}

TEST(LockGuard, ReleasesWhenTheHoldingTaskIsCancelled) {
  Mutex mutex;
  std::promise<void> holding;
  std::promise<void> exited;
  auto hold_forever = [](Mutex& mutex, std::promise<void>& holding,
                         std::promise<void>& exited) -> Task<void> {
    OnExit on_exit(exited);
    LockGuard guard = co_await mutex.Lock();
    holding.set_value();
    co_await Sleep(1h);
  };
  CancelHandle handle = Spawn(hold_forever(mutex, holding, exited));
  holding.get_future().wait();
  handle.Cancel();
  exited.get_future().wait();
  EXPECT_TRUE(CanTake(mutex.Lock()));
}

TEST(LockGuard, ReleasesWhenTheHolderTimesOut) {
  RwLock lock;
  auto hold_forever = [](RwLock& lock) -> Task<void> {
    LockGuard guard = co_await lock.Write();
    co_await Sleep(1h);
  };
  EXPECT_FALSE(RunSync(WithTimeout(hold_forever(lock), 1ms)).ok());
  EXPECT_TRUE(CanTake(lock.Write()));
}

TEST(LockGuard, ReleasesWhenTheHoldingTaskThrows) {
  Mutex mutex;
  auto fail_while_holding = [](Mutex& mutex) -> Task<void> {
    LockGuard guard = co_await mutex.Lock();
    throw std::runtime_error("failed while holding");
  };
  auto caller = [&]() -> Task<std::string> {
    try {
      co_await fail_while_holding(mutex);
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
    co_return "no exception";
  };
  EXPECT_EQ(RunSync(caller()), "failed while holding");
  EXPECT_TRUE(CanTake(mutex.Lock()));
}

TEST(LockGuard, KeepsTheLockAliveAfterItsOwnerHasGone) {
  auto mutex = std::make_unique<Mutex>();
  Task<LockGuard> request = mutex->Lock();  // made before the owner drops the mutex
  mutex.reset();
  LockGuard guard = RunSync(std::move(request));
  EXPECT_TRUE(guard.holds());
  guard.Release();
}

TEST(LockGuard, ReleaseAndMoveHandOverTheHoldOnce) {
  Mutex mutex;
  RunSync([](Mutex& mutex) -> Task<void> {
    LockGuard first = co_await mutex.Lock();
    LockGuard moved = std::move(first);
    EXPECT_FALSE(first.holds());  // NOLINT(bugprone-use-after-move): moved-from holds nothing
    EXPECT_TRUE(moved.holds());
    moved.Release();
    EXPECT_FALSE(moved.holds());
    moved.Release();  // a second release does nothing

    LockGuard again = co_await mutex.Lock();
    again = LockGuard();  // assigning over a guard releases what it held
    LockGuard last = co_await mutex.Lock();
    EXPECT_TRUE(last.holds());
  }(mutex));
  EXPECT_TRUE(CanTake(mutex.Lock()));
}

}  // namespace
}  // namespace veln::runtime

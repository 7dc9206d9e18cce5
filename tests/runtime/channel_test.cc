/*
 * Tests a bounded queue that threads fill with TrySend and tasks empty with Receive. TrySend
 * returns false both when the queue is full and after Close, so its result does not tell the two
 * apart. Receive hands out the queued values first and reports the end once a closed channel is
 * empty. RunSync runs a receiving task to its result, and OnExit reports when a spawned task has
 * ended.
 */
#include "runtime/channel.h"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/spawn.h"
#include "tests/runtime/on_exit.h"
#include "tests/runtime/run_sync.h"

namespace veln::runtime {
namespace {

using testing::OnExit;
using testing::RunSync;

// Ends only when Receive gives no value, so the channel has to be closed at some point.
Task<std::vector<int>> ReceiveAll(Channel<int>& channel) {
  std::vector<int> values;
  for (;;) {
    std::optional<int> item = co_await channel.Receive();
    if (!item) break;
    values.push_back(*item);
  }
  co_return values;
}

TEST(Channel, DeliversEveryValueOfManyProducersInEachProducersOrder) {
  constexpr int kProducers = 8;
  constexpr int kValues = 500;
  Channel<int> channel(16);
  // The receiver has to run before the producers are joined: the channel holds 16 of the 4000
  // values, and without a reader the TrySend loops would never finish.
  std::future<std::vector<int>> received =
      std::async(std::launch::async, [&] { return RunSync(ReceiveAll(channel)); });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&channel, p] {
      for (int i = 0; i < kValues; ++i) {
        while (!channel.TrySend(p * kValues + i)) std::this_thread::yield();  // full: try again
      }
    });
  }
  // Close comes after the joins, because a TrySend refused by a closed channel would be retried
  // forever.
  for (auto& producer : producers) producer.join();
  channel.Close();

  const std::vector<int> values = received.get();
  ASSERT_EQ(values.size(), static_cast<std::size_t>(kProducers * kValues));
  std::map<int, int> next;  // producer -> next expected value
  for (int value : values) {
    // Value 1003 is number 3 of producer 2, since 1003 = 2 * 500 + 3. The order is checked within
    // each producer only; their values may interleave.
    const int producer = value / kValues;
    EXPECT_EQ(value % kValues, next[producer]) << "producer " << producer;
    next[producer] = value % kValues + 1;
  }
}

TEST(Channel, CloseKeepsTheQueuedValuesAndRefusesLaterOnes) {
  Channel<std::string> channel(2);
  EXPECT_TRUE(channel.TrySend("a"));
  EXPECT_TRUE(channel.TrySend("b"));
  EXPECT_FALSE(channel.TrySend("c"));  // full
  channel.Close();                     // waits for room behind "a" and "b"
  channel.Close();
  EXPECT_FALSE(channel.TrySend("d"));

  auto receive =
      [](Channel<std::string>& channel) -> Task<std::vector<std::optional<std::string>>> {
    std::vector<std::optional<std::string>> items;
    // Two receives take the queued values, and two more show that the end is reported more than
    // once.
    for (int i = 0; i < 4; ++i) items.push_back(co_await channel.Receive());
    co_return items;
  };
  const std::vector<std::optional<std::string>> expected = {"a", "b", std::nullopt, std::nullopt};
  EXPECT_EQ(RunSync(receive(channel)), expected);
}

TEST(Channel, CarriesOneValueFromAForeignThread) {
  Channel<std::unique_ptr<int>> one_shot(1);
  std::thread sender([&] {
    EXPECT_TRUE(one_shot.TrySend(std::make_unique<int>(5)));
    one_shot.Close();
  });
  std::optional<std::unique_ptr<int>> item = RunSync(one_shot.Receive());
  sender.join();
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(**item, 5);
}

TEST(Channel, ACancelledReceiverUnwinds) {
  Channel<int> channel(1);
  std::promise<void> started;
  std::promise<void> exited;
  std::atomic<bool> received = false;
  auto receiver = [](Channel<int>& channel, std::promise<void>& started, std::promise<void>& exited,
                     std::atomic<bool>& received) -> Task<void> {
    OnExit on_exit(exited);
    started.set_value();
    (void)co_await channel.Receive();
    received = true;
  };
  CancelHandle handle = Spawn(receiver(channel, started, exited, received));
  started.get_future().wait();
  handle.Cancel();
  // Waiting for the unwinding matters for the last check too: a receiver still alive could take
  // the 3.
  exited.get_future().wait();
  EXPECT_FALSE(received);
  // The channel still works for a new receiver.
  EXPECT_TRUE(channel.TrySend(3));
  EXPECT_EQ(RunSync(channel.Receive()), std::optional<int>(3));
}

}  // namespace
}  // namespace veln::runtime

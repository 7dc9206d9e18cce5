/*
 * Checks that events reach the log sink only when it wants them, that message text is built only
 * for those, and that swapping the sink takes effect even while other threads log. The sink is
 * process-wide state set through SetLogSink, so a test installs its own before logging and the
 * fixture removes it afterwards. Log consults the sink's Enabled, runs the message callback if the
 * answer is yes and passes the text to Write; the tests then compare what the recording sink kept.
 */
#include "runtime/log.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace veln::runtime {
namespace {

// A sink with one threshold per target (unknown targets are off), recording what it is given.
class RecordingSink : public LogSink {
 public:
  explicit RecordingSink(std::map<std::string, Level> thresholds)
      : thresholds_(std::move(thresholds)) {}

  bool Enabled(Level level, std::string_view target) const override {
    // The match is exact, not by prefix: with only "sdk" listed, "sdk::proxy_client" is off.
    auto it = thresholds_.find(std::string(target));
    // Relies on more severe levels comparing lower: a kWarn threshold admits kError and kWarn but
    // refuses kInfo.
    return it != thresholds_.end() && level <= it->second;
  }
  void Write(Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    // Both views are copied, since the text they point to need not outlive this call.
    events_.emplace_back(level, std::string(target), std::string(message));
  }
  std::vector<std::tuple<Level, std::string, std::string>> events() const {
    // Returns a copy made under the lock, so the caller's result stays unaffected by later writes.
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  // Const after construction, which lets Enabled read it from many threads without taking mutex_.
  const std::map<std::string, Level> thresholds_;
  mutable std::mutex mutex_;
  std::vector<std::tuple<Level, std::string, std::string>> events_;
};

class LogTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test body early, so no sink carries over into the
  // next test.
  ~LogTest() override { SetLogSink(nullptr); }
};

TEST_F(LogTest, WithoutASinkNothingIsEnabledOrBuilt) {
  SetLogSink(nullptr);
  bool built = false;
  // Uses the most severe level, the one a threshold would be least likely to refuse.
  Log(Level::kError, "sdk", [&] {
    built = true;
    return std::string("lost");
  });
  EXPECT_FALSE(built);
  EXPECT_FALSE(LogEnabled(Level::kError, "sdk"));
  EXPECT_EQ(CurrentLogSink(), nullptr);
}

TEST_F(LogTest, FiltersByLevelAndTargetBeforeBuildingTheMessage) {
  auto sink = std::make_shared<RecordingSink>(
      std::map<std::string, Level>{{"sdk", Level::kWarn}, {"sdk::proxy_client", Level::kTrace}});
  SetLogSink(sink);
  struct Case {
    Level level;
    const char* target;
    bool enabled;
  };
  const Case cases[] = {
      {Level::kError, "sdk", true},
      {Level::kWarn, "sdk", true},
      {Level::kInfo, "sdk", false},
      {Level::kTrace, "sdk", false},
      {Level::kTrace, "sdk::proxy_client", true},
      {Level::kError, "rpc::api::client", false},
  };
  std::vector<std::tuple<Level, std::string, std::string>> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + std::string(LevelName(c.level)));
    EXPECT_EQ(LogEnabled(c.level, c.target), c.enabled);
    int built = 0;
    Log(c.level, c.target, [&] {
      ++built;
      return std::string("event ") + c.target;
    });
    // The exact count also catches a callback that runs twice for one event.
    EXPECT_EQ(built, c.enabled ? 1 : 0);
    if (c.enabled) expected.emplace_back(c.level, c.target, std::string("event ") + c.target);
  }
  // Whole-list equality covers order as well, and shows that the refused cases left no record;
  // three of the six cases are expected here.
  EXPECT_EQ(sink->events(), expected);
}

TEST_F(LogTest, ReplacingTheSinkRedirectsLaterEvents) {
  const std::map<std::string, Level> all{{"sdk", Level::kTrace}};
  auto first = std::make_shared<RecordingSink>(all);
  auto second = std::make_shared<RecordingSink>(all);
  SetLogSink(first);
  Log(Level::kInfo, "sdk", [] { return std::string("one"); });
  SetLogSink(second);
  Log(Level::kInfo, "sdk", [] { return std::string("two"); });
  SetLogSink(nullptr);
  Log(Level::kInfo, "sdk", [] { return std::string("three"); });

  ASSERT_EQ(first->events().size(), 1u);
  EXPECT_EQ(std::get<2>(first->events()[0]), "one");
  ASSERT_EQ(second->events().size(), 1u);
  EXPECT_EQ(std::get<2>(second->events()[0]), "two");
}

TEST_F(LogTest, EventsFromManyThreadsReachOneOfTheSinksWhileItIsReplaced) {
  const std::map<std::string, Level> all{{"sdk", Level::kTrace}};
  std::vector<std::shared_ptr<RecordingSink>> sinks;
  for (int i = 0; i < 8; ++i) sinks.push_back(std::make_shared<RecordingSink>(all));
  // Must precede the threads: an event logged with no sink is dropped, and the total would fall
  // short.
  SetLogSink(sinks[0]);

  constexpr int kThreads = 4;
  constexpr int kEvents = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kEvents; ++i) Log(Level::kDebug, "sdk", [] { return std::string("x"); });
    });
  }
  // Swaps run while the threads log. No step sets a null sink, so at each moment there is one to
  // take an event.
  for (const auto& sink : sinks) SetLogSink(sink);
  for (auto& thread : threads) thread.join();

  // How the events divide among the sinks depends on timing, so only the sum is fixed: 4 threads
  // times 2000 events gives 8000. A lost or doubled event would change it.
  std::size_t total = 0;
  for (const auto& sink : sinks) total += sink->events().size();
  EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kEvents));
}

TEST(LevelName, NamesEveryLevel) {
  const std::pair<Level, const char*> names[] = {{Level::kError, "ERROR"},
                                                 {Level::kWarn, "WARN"},
                                                 {Level::kInfo, "INFO"},
                                                 {Level::kDebug, "DEBUG"},
                                                 {Level::kTrace, "TRACE"}};
  for (const auto& [level, name] : names) EXPECT_EQ(LevelName(level), name);
}

}  // namespace
}  // namespace veln::runtime

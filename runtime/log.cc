#include "runtime/log.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace veln::runtime {

namespace {

// The installed sink. Never destroyed, so events logged while the process exits are still safe.
// The flag lets the common case, no sink, skip the lock.
struct SinkSlot {
  std::atomic<bool> installed = false;
  std::mutex mutex;
  std::shared_ptr<LogSink> sink;
};

SinkSlot& Slot() {
  static auto* const slot = new SinkSlot();
  return *slot;
}

}  // namespace

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kError: return "ERROR";
    case Level::kWarn: return "WARN";
    case Level::kInfo: return "INFO";
    case Level::kDebug: return "DEBUG";
    case Level::kTrace: return "TRACE";
  }
  return "TRACE";
}

void SetLogSink(std::shared_ptr<LogSink> sink) {
  SinkSlot& slot = Slot();
  std::shared_ptr<LogSink> previous;
  {
    std::lock_guard lock(slot.mutex);
    slot.installed.store(sink != nullptr, std::memory_order_relaxed);
    previous = std::exchange(slot.sink, std::move(sink));
  }
  // The previous sink is released outside the lock: its destructor may log.
}

std::shared_ptr<LogSink> CurrentLogSink() {
  SinkSlot& slot = Slot();
  if (!slot.installed.load(std::memory_order_relaxed)) return nullptr;
  std::lock_guard lock(slot.mutex);
  return slot.sink;
}

bool LogEnabled(Level level, std::string_view target) {
  const std::shared_ptr<LogSink> sink = CurrentLogSink();
  return sink && sink->Enabled(level, target);
}

}  // namespace veln::runtime

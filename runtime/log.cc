#include "runtime/log.h"

#include <atomic>

namespace veln::runtime {

namespace {

// Never destroyed, so events logged while the process exits are still safe.
std::atomic<std::shared_ptr<LogSink>>& Sink() {
  static auto* const sink = new std::atomic<std::shared_ptr<LogSink>>();
  return *sink;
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

void SetLogSink(std::shared_ptr<LogSink> sink) { Sink().store(std::move(sink)); }

std::shared_ptr<LogSink> CurrentLogSink() { return Sink().load(); }

bool LogEnabled(Level level, std::string_view target) {
  const std::shared_ptr<LogSink> sink = CurrentLogSink();
  return sink && sink->Enabled(level, target);
}

}  // namespace veln::runtime

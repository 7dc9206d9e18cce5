// The logging facade: the library reports events as (level, target, message), where the target
// names the part of the library that speaks ("sdk", "sdk::proxy_client", ...). Events go to one
// process-wide sink; until a sink is installed they go nowhere, and the library itself never
// prints them. The Python module installs a sink that forwards to Python's logging.
//
// The sink is asked first whether a level is enabled for a target, so a message is only built
// for events someone will see. Any thread may log and replace the sink at any time; an event being
// written while the sink is replaced goes to the old sink, which lives until that write ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace veln::runtime {

// Most severe first.
enum class Level { kError, kWarn, kInfo, kDebug, kTrace };

// "ERROR", "WARN", "INFO", "DEBUG" or "TRACE".
std::string_view LevelName(Level level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual bool Enabled(Level level, std::string_view target) const = 0;
  virtual void Write(Level level, std::string_view target, std::string_view message) = 0;
};

// Installs the process-wide sink, replacing the previous one; nullptr discards events again.
void SetLogSink(std::shared_ptr<LogSink> sink);

// The installed sink, or nullptr.
std::shared_ptr<LogSink> CurrentLogSink();

// Whether an event of this level and target would be written.
bool LogEnabled(Level level, std::string_view target);

// Writes an event whose message make_message() builds, calling it only when the event is enabled.
template <class MakeMessage>
void Log(Level level, std::string_view target, MakeMessage&& make_message) {
  if (std::shared_ptr<LogSink> sink = CurrentLogSink(); sink && sink->Enabled(level, target)) {
    const std::string message = std::forward<MakeMessage>(make_message)();
    sink->Write(level, target, message);
  }
}

}  // namespace veln::runtime

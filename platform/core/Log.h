#pragma once
// The engine's log: spdlog's default logger, ordinary lines at info. Tests attach a LogCapture to
// read what was logged.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace platform {

/// One captured log line.
struct LogLine {
  spdlog::level::level_enum level;
  std::string text;
};

/// Collects every line logged while it lives (attached to the default logger).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Every line captured so far, in order.
  std::vector<LogLine> lines() const;
  /// True when a line with exactly this text (and level, when given) was captured.
  bool contains(const std::string& text) const;
  bool contains(const std::string& text, spdlog::level::level_enum level) const;
  /// How many lines have exactly this text.
  int count(const std::string& text) const;
  void clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

/// Sets up the default logger once: console output with level and message only.
void initLog(spdlog::level::level_enum level = spdlog::level::info);

}  // namespace platform

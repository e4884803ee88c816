#include "platform/core/Log.h"

#include <algorithm>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace platform {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogLine> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines_.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
  }
  void flush_() override {}

 private:
  std::vector<LogLine> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  initLog();
  spdlog::default_logger()->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<LogLine> LogCapture::lines() const {
  return sink_->lines();
}

bool LogCapture::contains(const std::string& text) const {
  return count(text) > 0;
}

bool LogCapture::contains(const std::string& text, spdlog::level::level_enum level) const {
  const auto all = lines();
  return std::any_of(all.begin(), all.end(),
                     [&](const LogLine& l) { return l.text == text && l.level == level; });
}

int LogCapture::count(const std::string& text) const {
  const auto all = lines();
  return static_cast<int>(
      std::count_if(all.begin(), all.end(), [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::clear() {
  sink_->clear();
}

void initLog(spdlog::level::level_enum level) {
  static std::once_flag once;
  std::call_once(once, [] {
    auto logger = std::make_shared<spdlog::logger>(
        "ironfield", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_pattern("[%l] %v");
    spdlog::set_default_logger(logger);
  });
  spdlog::set_level(level);
}

}  // namespace platform

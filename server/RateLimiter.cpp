#include "server/RateLimiter.h"

#include <algorithm>

namespace server {

int RateLimiter::hit(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // Forget finished windows once the table grows, so a flood of keys cannot fill memory.
  if (windows_.size() > 100000) {
    std::erase_if(windows_, [&](const auto& entry) { return entry.second.start + window_ <= now; });
  }
  Window& window = windows_[key];
  if (window.start + window_ <= now) window = Window{now, 0};
  if (window.count >= limit_)
    return static_cast<int>(std::max<std::int64_t>(1, window.start + window_ - now));
  ++window.count;
  return 0;
}

}  // namespace server

#pragma once
// Fixed-window request counters per key (an IP address or an e-mail address with the route).

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
 public:
  /// Allows `limit` hits per key in each window of `windowSeconds`.
  RateLimiter(int limit, int windowSeconds) : limit_(limit), window_(windowSeconds) {}

  /// Counts one hit of `key` at `now` (unix seconds): 0 when allowed, else the seconds until the
  /// key may try again.
  int hit(const std::string& key, std::int64_t now);

 private:
  struct Window {
    std::int64_t start = 0;
    int count = 0;
  };
  int limit_;
  int window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace server

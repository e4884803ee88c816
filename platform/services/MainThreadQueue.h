#pragma once
// Results of outside services reach the game through this queue, drained between frames on the
// main thread, so game code never locks.

#include <functional>
#include <mutex>
#include <vector>

namespace platform {

/// Callbacks posted from any thread, run on the main thread between frames.
class MainThreadQueue {
 public:
  static MainThreadQueue& instance();

  /// Queues `task`; safe from any thread.
  void post(std::function<void()> task);
  /// Runs every task queued so far, in order (tasks posted while draining wait for the next drain).
  void drain();
  /// Number of queued tasks.
  size_t size() const;
  /// Drops every queued task (tests).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace platform

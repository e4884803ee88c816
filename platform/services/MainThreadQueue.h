#pragma once
// Results of outside services reach the game through this queue, drained between frames on the
// main thread, so game code never locks.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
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

  /// Work on another thread that will post a result: while the returned token lives, the queue
  /// counts it as expected. Release it after the result is posted (or when the work is dropped).
  std::shared_ptr<void> expect();
  /// Waits until no expected work is left, at most `limit`; false when some was still out. A
  /// replay uses it so that an answer reaches the game at the frame after its request, however
  /// fast the frames run.
  bool waitForExpected(std::chrono::milliseconds limit);

 private:
  mutable std::mutex mutex_;
  std::condition_variable settled_;
  std::vector<std::function<void()>> tasks_;
  int expected_ = 0;
};

}  // namespace platform

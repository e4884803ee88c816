#pragma once
// A fixed pool of worker threads for data-parallel loops. parallelFor cuts an index range into
// chunks of a fixed size that the workers and the calling thread take in turn, and returns once
// every chunk is done. Which thread runs which chunk changes from run to run, so a caller that
// wants the same result on any number of threads lets each index write only its own output and
// combines outputs afterwards, in index order. With no workers every chunk runs on the caller.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

/// Worker threads that run the chunks of parallelFor alongside the calling thread.
class JobSystem {
 public:
  /// A pool of `workerThreads` threads besides the caller's (0 or less: none, all runs inline).
  explicit JobSystem(int workerThreads);
  /// Stops and joins the workers.
  ~JobSystem();
  JobSystem(const JobSystem&) = delete;
  JobSystem& operator=(const JobSystem&) = delete;

  /// Number of worker threads, the caller not counted.
  int workerCount() const;
  /// Number of distinct `slot` values a parallelFor body sees: workerCount() + 1.
  int slotCount() const { return workerCount() + 1; }

  /// Calls body(begin, end, slot) for the consecutive ranges of `chunk` indices (the last one
  /// shorter) that cover [0, count), and returns when all are done. `slot` is 0 on the caller's
  /// thread and 1..workerCount() on the workers: an index into per-thread scratch space. A range
  /// of at most one chunk runs on the caller. Bodies must not throw or call parallelFor; one
  /// parallelFor at a time per pool.
  template <class Body>
  void parallelFor(size_t count, size_t chunk, Body&& body) {
    using Callable = std::remove_reference_t<Body>;
    run(
        count, chunk == 0 ? 1 : chunk,
        [](void* context, size_t begin, size_t end, int slot) {
          (*static_cast<Callable*>(context))(begin, end, slot);
        },
        const_cast<void*>(static_cast<const void*>(&body)));
  }

  /// Wakes sleeping workers so that they are spinning, ready, when a parallelFor follows within
  /// a few tens of microseconds (call it before the serial work that precedes a loop).
  void wakeWorkers();

  /// Worker threads a game should start on this machine: one less than its hardware threads, at
  /// most 3 (the gain of more is small next to the work that stays on the main thread).
  static int defaultWorkerCount();

 private:
  using Call = void (*)(void* context, size_t begin, size_t end, int slot);
  void run(size_t count, size_t chunk, Call call, void* context);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

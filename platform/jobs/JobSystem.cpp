#include "platform/jobs/JobSystem.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// A worker (and a caller waiting for the last chunks) spins this many times before it sleeps:
// the loops of one update follow each other within microseconds, and waking a sleeping thread
// costs tens of them.
constexpr int kSpinsBeforeSleep = 4000;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

struct JobSystem::Impl {
  // The loop being run. Written by the caller while no worker reads it (before `generation`
  // moves on), read by workers after they see the new generation.
  size_t count = 0;
  size_t chunk = 1;
  size_t chunks = 0;
  Call call = nullptr;
  void* context = nullptr;

  std::atomic<uint64_t> generation{0};  // one more for every loop handed to the workers
  std::atomic<size_t> nextChunk{0};
  std::atomic<int> unfinished{0};  // workers that have not yet finished the current loop
  bool stopping = false;           // guarded by mutex

  std::mutex mutex;
  std::condition_variable wake;  // workers wait here for a loop (or the stop)
  std::mutex doneMutex;
  std::condition_variable done;  // the caller waits here for the last worker
  std::vector<std::thread> workers;

  void runChunks(int slot) {
    for (size_t c = nextChunk.fetch_add(1, std::memory_order_relaxed); c < chunks;
         c = nextChunk.fetch_add(1, std::memory_order_relaxed)) {
      const size_t begin = c * chunk;
      call(context, begin, std::min(count, begin + chunk), slot);
    }
  }

  void work(int slot) {
    uint64_t seen = 0;
    for (;;) {
      uint64_t current = generation.load(std::memory_order_acquire);
      for (int spin = 0; current == seen && spin < kSpinsBeforeSleep; ++spin) {
        relax();
        current = generation.load(std::memory_order_acquire);
      }
      if (current == seen) {
        std::unique_lock lock(mutex);
        wake.wait(lock,
                  [&] { return stopping || generation.load(std::memory_order_acquire) != seen; });
        if (stopping) return;
        current = generation.load(std::memory_order_acquire);
      }
      seen = current;
      runChunks(slot);
      if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard lock(doneMutex);
        done.notify_one();
      }
    }
  }
};

JobSystem::JobSystem(int workerThreads) : impl_(std::make_unique<Impl>()) {
  for (int i = 0; i < workerThreads; ++i)
    impl_->workers.emplace_back([this, slot = i + 1] { impl_->work(slot); });
}

JobSystem::~JobSystem() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  for (std::thread& t : impl_->workers)
    t.join();
}

int JobSystem::workerCount() const {
  return static_cast<int>(impl_->workers.size());
}

int JobSystem::defaultWorkerCount() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(hardware - 1, 0, 3);
}

void JobSystem::run(size_t count, size_t chunk, Call call, void* context) {
  if (count == 0) return;
  Impl& m = *impl_;
  if (m.workers.empty() || count <= chunk) {
    for (size_t begin = 0; begin < count; begin += chunk)
      call(context, begin, std::min(count, begin + chunk), 0);
    return;
  }
  {
    std::lock_guard lock(m.mutex);
    m.count = count;
    m.chunk = chunk;
    m.chunks = (count + chunk - 1) / chunk;
    m.call = call;
    m.context = context;
    m.nextChunk.store(0, std::memory_order_relaxed);
    m.unfinished.store(static_cast<int>(m.workers.size()), std::memory_order_relaxed);
    m.generation.fetch_add(1, std::memory_order_release);
  }
  m.wake.notify_all();
  m.runChunks(0);
  // Every worker checks in, even one that found no chunk left, before the loop's data may change.
  for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
    if (m.unfinished.load(std::memory_order_acquire) == 0) return;
    relax();
  }
  std::unique_lock lock(m.doneMutex);
  m.done.wait(lock, [&] { return m.unfinished.load(std::memory_order_acquire) == 0; });
}

}  // namespace platform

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

// The loop on offer, as one word: its number (high 32 bits), whether it still takes helpers, and
// how many workers joined it. A worker joins by raising the count while the loop is open; the
// caller closes it once every chunk is handed out and waits only for those that joined, so a
// worker that wakes late (or was descheduled) never holds the caller up.
constexpr uint64_t kClosed = uint64_t{1} << 31;
constexpr uint64_t kJoinedMask = kClosed - 1;

uint32_t loopNumber(uint64_t state) {
  return static_cast<uint32_t>(state >> 32);
}

}  // namespace

struct JobSystem::Impl {
  // The loop being run. Written by the caller while no worker is joined, read only by workers
  // that joined it.
  size_t count = 0;
  size_t chunk = 1;
  size_t chunks = 0;
  Call call = nullptr;
  void* context = nullptr;

  std::atomic<uint64_t> state{0};  // see kClosed
  std::atomic<size_t> nextChunk{0};
  std::atomic<uint64_t> left{0};  // workers that joined the current loop and are done with it
  bool stopping = false;          // guarded by mutex
  uint64_t nudges = 0;            // guarded by mutex; one more for every wakeWorkers()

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
    uint32_t seen = 0;
    uint64_t seenNudges = 0;
    for (;;) {
      uint64_t current = state.load(std::memory_order_acquire);
      for (int spin = 0; loopNumber(current) == seen && spin < kSpinsBeforeSleep; ++spin) {
        relax();
        current = state.load(std::memory_order_acquire);
      }
      if (loopNumber(current) == seen) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] {
          return stopping || nudges != seenNudges ||
                 loopNumber(state.load(std::memory_order_acquire)) != seen;
        });
        if (stopping) return;
        current = state.load(std::memory_order_acquire);
        if (loopNumber(current) == seen) {
          // Woken ahead of a loop: spin for it.
          seenNudges = nudges;
          continue;
        }
        seenNudges = nudges;
      }
      seen = loopNumber(current);
      // Join while the loop is open; a closed (or newer) loop needs no help from here.
      bool joined = false;
      while (!joined && loopNumber(current) == seen && (current & kClosed) == 0) {
        joined = state.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel);
      }
      if (!joined) continue;
      runChunks(slot);
      left.fetch_add(1, std::memory_order_acq_rel);
      std::lock_guard lock(doneMutex);
      done.notify_one();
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

void JobSystem::wakeWorkers() {
  if (impl_->workers.empty()) return;
  {
    std::lock_guard lock(impl_->mutex);
    ++impl_->nudges;
  }
  impl_->wake.notify_all();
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
    m.left.store(0, std::memory_order_relaxed);
    // Loop 0 is the one workers start out having seen: never offer it.
    uint32_t next = loopNumber(m.state.load(std::memory_order_relaxed)) + 1;
    if (next == 0) next = 1;
    m.state.store(static_cast<uint64_t>(next) << 32, std::memory_order_release);
  }
  m.wake.notify_all();
  m.runChunks(0);
  // Every chunk is handed out: no more helpers. Those that joined may still be running theirs.
  const uint64_t joined = m.state.fetch_or(kClosed, std::memory_order_acq_rel) & kJoinedMask;
  for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
    if (m.left.load(std::memory_order_acquire) == joined) return;
    relax();
  }
  std::unique_lock lock(m.doneMutex);
  m.done.wait(lock, [&] { return m.left.load(std::memory_order_acquire) == joined; });
}

}  // namespace platform

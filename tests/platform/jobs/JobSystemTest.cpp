#include "platform/jobs/JobSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Every index is visited exactly once, in ranges that start on a chunk boundary and hold at most
// one chunk, each run on a slot the pool has.
TEST(JobSystem, ParallelForVisitsEveryIndexOnceInWholeChunks) {
  struct Case {
    int workers;
    size_t count, chunk;
  };
  const Case cases[] = {
      // workers, count, chunk
      {0, 1000, 64},  // no workers: all inline
      {3, 0, 8},      // nothing to do
      {3, 1, 8},      // less than a chunk
      {1, 64, 64},    // exactly one chunk
      {3, 1000, 7},   // a short last chunk
      {3, 20000, 0},  // chunk 0 counts as 1
      {2, 50000, 128},
  };
  for (const Case& c : cases) {
    JobSystem jobs(c.workers);
    ASSERT_EQ(jobs.workerCount(), c.workers);
    const size_t chunk = c.chunk == 0 ? 1 : c.chunk;
    std::vector<int> visits(c.count, 0);
    std::vector<int> slotOf(c.count, -1);
    std::vector<int> badRange(c.count, 0);
    jobs.parallelFor(c.count, c.chunk, [&](size_t begin, size_t end, int slot) {
      // Each index is written only by the range that holds it.
      const bool whole = begin % chunk == 0 && end > begin && end - begin <= chunk &&
                         (end - begin == chunk || end == c.count);
      for (size_t i = begin; i < end; ++i) {
        ++visits[i];
        slotOf[i] = slot;
        badRange[i] = whole ? 0 : 1;
      }
    });
    for (size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(visits[i], 1) << c.workers << " workers, index " << i << " of " << c.count;
      ASSERT_EQ(badRange[i], 0) << c.workers << " workers, index " << i;
      ASSERT_GE(slotOf[i], 0);
      ASSERT_LT(slotOf[i], jobs.slotCount());
    }
  }
}

// Loops that follow each other at once (as one update's passes do) each see their own data and
// find the previous loop's writes complete.
TEST(JobSystem, BackToBackLoopsSeeTheWritesOfTheLoopBefore) {
  JobSystem jobs(3);
  const size_t count = 4096;
  std::vector<uint32_t> a(count, 1), b(count, 0);
  for (uint32_t round = 0; round < 500; ++round) {
    std::vector<uint32_t>& from = round % 2 == 0 ? a : b;
    std::vector<uint32_t>& to = round % 2 == 0 ? b : a;
    // Each index reads a neighbour written by the previous loop, very likely on another thread.
    jobs.parallelFor(count, 64, [&](size_t begin, size_t end, int) {
      for (size_t i = begin; i < end; ++i)
        to[i] = from[(i + 97) % count] + 1;
    });
  }
  for (size_t i = 0; i < count; ++i)
    ASSERT_EQ(a[i], 501u) << i;
}

}  // namespace
}  // namespace platform

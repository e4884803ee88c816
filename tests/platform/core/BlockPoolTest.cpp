#include "platform/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

using platform::BlockPool;

namespace {

bool alignedTo(const void* p, uintptr_t alignment) {
  return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

}  // namespace

// Blocks of one size sit side by side: each is as aligned as a type of its size can need, none
// overlaps another, and a freed block serves the next of its size.
TEST(BlockPoolTest, BlocksAreAlignedDistinctAndReusedBySize) {
  BlockPool pool;
  struct Case {
    size_t bytes;
    uintptr_t alignment;  // what a type of this size may need
  };
  const Case cases[] = {
      // bytes alignment
      {1, 8},     {8, 8},   {12, 16},  // rounded up to 16: a 4-aligned type, served at 16
      {24, 8},    {48, 16}, {192, 16}, {200, 8}, {568, 8}, {1024, 16},  // the largest pooled size
      {4000, 16},                                                       // beyond it: from the heap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
    std::vector<char*> blocks;
    for (int i = 0; i < 300; ++i) {  // several slabs of the larger sizes
      auto* block = static_cast<char*>(pool.allocate(c.bytes));
      ASSERT_TRUE(alignedTo(block, c.alignment));
      std::memset(block, i & 0xff, c.bytes);
      blocks.push_back(block);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(blocks[i][c.bytes - 1]), i & 0xff) << "overlap";
    const std::set<char*> freed(blocks.begin(), blocks.end());
    for (char* block : blocks)
      pool.release(block, c.bytes);
    if (c.bytes <= BlockPool::kLargest) {
      const size_t slabs = pool.slabBytes();
      size_t reused = 0;
      for (int i = 0; i < 300; ++i)
        reused += freed.count(static_cast<char*>(pool.allocate(c.bytes)));
      EXPECT_EQ(pool.slabBytes(), slabs) << "no new slab while freed blocks are left";
#if !defined(__SANITIZE_ADDRESS__)
      EXPECT_EQ(reused, 300u) << "the last freed serve first";
#endif
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// A block given back is poisoned until it is handed out again: a use after free is reported.
TEST(BlockPoolDeathTest, AReleasedBlockCannotBeRead) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BlockPool pool;
  auto* block = static_cast<volatile char*>(pool.allocate(64));
  block[10] = 1;
  pool.release(const_cast<char*>(block), 64);
  (void)pool.allocate(64);  // another block: the freed one waits behind every other free block
  EXPECT_DEATH((void)block[10], "use-after-poison");
}
#endif

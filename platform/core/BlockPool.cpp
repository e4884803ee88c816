#include "platform/core/BlockPool.h"

#include <algorithm>
#include <cassert>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define IRONFIELD_POOL_ASAN 1
#else
#define IRONFIELD_POOL_ASAN 0
#endif

namespace platform {
namespace {

void poison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if IRONFIELD_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(block, bytes);
#endif
}

void unpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if IRONFIELD_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
}

}  // namespace

BlockPool::~BlockPool() {
  for (const Slab& slab : slabs_) {
    unpoison(slab.memory, slab.bytes);
    ::operator delete (slab.memory, std::align_val_t{16});
  }
}

BlockPool& BlockPool::shared() {
  static auto* pool = new BlockPool();
  return *pool;
}

void* BlockPool::allocate(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) return ::operator new(bytes);
  const size_t index = classOf(bytes);
  const size_t size = index * kStep;
  std::lock_guard lock(mutex_);
  SizeClass& sizeClass = classes_[index];
  if (!sizeClass.head) refill(index);
  FreeBlock* block = sizeClass.head;
  unpoison(block, size);
  sizeClass.head = block->next;
  if (!sizeClass.head) sizeClass.tail = nullptr;
  return block;
}

void BlockPool::release(void* block, size_t bytes) {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  const size_t index = classOf(bytes);
  const size_t size = index * kStep;
  std::lock_guard lock(mutex_);
  SizeClass& sizeClass = classes_[index];
  auto* freed = static_cast<FreeBlock*>(block);
  if (IRONFIELD_POOL_ASAN && sizeClass.tail) {
    // Oldest first: the block waits behind every other free one before it is handed out again.
    freed->next = nullptr;
    unpoison(sizeClass.tail, sizeof(FreeBlock));
    sizeClass.tail->next = freed;
    poison(sizeClass.tail, index * kStep);
    sizeClass.tail = freed;
  } else {
    freed->next = sizeClass.head;
    sizeClass.head = freed;
    if (!sizeClass.tail) sizeClass.tail = freed;
  }
  poison(freed, size);
}

void BlockPool::refill(size_t index) {
  const size_t size = index * kStep;
  SizeClass& sizeClass = classes_[index];
  const size_t slabBytes = sizeClass.nextSlabBytes;
  sizeClass.nextSlabBytes = std::min(2 * slabBytes, kLargestSlabBytes);
  auto* slab = static_cast<char*>(::operator new (slabBytes, std::align_val_t{16}));
  slabs_.push_back({slab, slabBytes});
  slabBytes_ += slabBytes;
  const size_t count = slabBytes / size;
  assert(count > 0);
  // Linked in address order, so a new slab hands out its blocks front to back.
  for (size_t i = 0; i < count; ++i) {
    auto* block = reinterpret_cast<FreeBlock*>(slab + i * size);
    block->next = i + 1 < count ? reinterpret_cast<FreeBlock*>(slab + (i + 1) * size) : nullptr;
  }
  sizeClass.head = reinterpret_cast<FreeBlock*>(slab);
  sizeClass.tail = reinterpret_cast<FreeBlock*>(slab + (count - 1) * size);
  poison(slab, slabBytes);
}

}  // namespace platform

#pragma once
// Blocks of a few fixed sizes, cut from large slabs. A battle makes game objects and components by
// the hundred thousand; the general heap gives each a header and rounds it up, which on blocks of
// a hundred bytes or so costs a tenth of the memory. Here a block costs its size rounded to 8
// bytes. Freed blocks go back to their size's list for the next block of that size; slabs are
// kept until the pool goes. Under AddressSanitizer a free block is poisoned (a use after free is
// reported) and free blocks are handed out oldest first, so a freed block stays poisoned as long
// as possible.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

/// Fixed-size blocks by size class (8-byte steps up to kLargest); larger ones come from the heap.
class BlockPool {
 public:
  /// Blocks above this many bytes are not pooled.
  static constexpr size_t kLargest = 1024;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  /// A block of `bytes` rounded up to 8. Blocks of a size class sit side by side in a slab aligned
  /// to 16, so a block is aligned to 16 when its rounded size is a multiple of 16 and to 8
  /// otherwise: as much as any type of that size can need (its size is a multiple of its
  /// alignment). Types aligned beyond 16 must not come from here.
  void* allocate(size_t bytes);
  /// Gives back a block of allocate(`bytes`).
  void release(void* block, size_t bytes);
  /// Bytes of slabs taken from the heap so far.
  size_t slabBytes() const { return slabBytes_; }

  /// The pool behind game objects and components (never destroyed: objects of static scenes are
  /// freed during static destruction).
  static BlockPool& shared();

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* head = nullptr;
    FreeBlock* tail = nullptr;  // used under AddressSanitizer only (oldest first)
    size_t nextSlabBytes = kFirstSlabBytes;
  };
  struct Slab {
    void* memory;
    size_t bytes;
  };
  static constexpr size_t kStep = 8;
  // A size's first slab is small and each next one twice as large up to the largest, so a scene
  // of a few objects takes little and a battle's hundred thousands few slabs.
  static constexpr size_t kFirstSlabBytes = 4 * 1024;
  static constexpr size_t kLargestSlabBytes = 64 * 1024;

  static size_t classOf(size_t bytes) { return (bytes + kStep - 1) / kStep; }
  // Cuts a new slab into blocks of class `index`.
  void refill(size_t index);

  std::mutex mutex_;
  SizeClass classes_[kLargest / kStep + 1];
  std::vector<Slab> slabs_;
  size_t slabBytes_ = 0;
};

}  // namespace platform

#pragma once
// A list that the copies of a prefab share until one of them changes it: a copied component holds
// the same block as its original, readers see it as a const list, and a write first takes a block
// of its own when others still hold this one (copy on write). Ten thousand units built from one
// prefab then hold one block per part of the prefab instead of one each.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace platform {

template <class T>
class SharedList {
 public:
  using Block = std::vector<T>;

  /// An empty list (no block of its own).
  SharedList() : block_(emptyBlock()) {}
  /// A list of its own holding `items`.
  SharedList(std::initializer_list<T> items) : block_(std::make_shared<const Block>(items)) {}
  explicit SharedList(Block items) : block_(std::make_shared<const Block>(std::move(items))) {}
  /// A list on a block that others hold too (a type's default, shared by every new component).
  explicit SharedList(std::shared_ptr<const Block> block)
      : block_(block ? std::move(block) : emptyBlock()) {}

  /// The items, read only; cheap, never copies.
  const Block& items() const { return *block_; }
  std::size_t size() const { return block_->size(); }
  bool empty() const { return block_->empty(); }
  typename Block::const_iterator begin() const { return block_->begin(); }
  typename Block::const_iterator end() const { return block_->end(); }
  const T& operator[](std::size_t i) const { return (*block_)[i]; }
  const T& front() const { return block_->front(); }

  /// The items to change in place: the list first takes a block of its own when it shares one.
  /// Do not keep the reference past the next copy of this list.
  Block& edit() {
    if (block_.use_count() != 1) block_ = std::make_shared<const Block>(*block_);
    return const_cast<Block&>(*block_);
  }
  /// Replaces the items by a block of its own.
  void assign(Block items) { block_ = std::make_shared<const Block>(std::move(items)); }
  /// Replaces the items by a block shared with every other list interned with equal items, so a
  /// value that many copies take (a team colour) is held once. Equal items compare with ==.
  void intern(Block items) {
    auto& pool = internPool();
    std::erase_if(pool, [](const std::weak_ptr<const Block>& entry) { return entry.expired(); });
    for (const std::weak_ptr<const Block>& entry : pool) {
      if (std::shared_ptr<const Block> held = entry.lock(); held && *held == items) {
        block_ = std::move(held);
        return;
      }
    }
    block_ = std::make_shared<const Block>(std::move(items));
    pool.push_back(block_);
  }
  /// True when both lists read the same block (a write to either would un-share it).
  bool sharesWith(const SharedList& other) const { return block_ == other.block_; }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.block_ == b.block_ || *a.block_ == *b.block_;
  }

 private:
  static const std::shared_ptr<const Block>& emptyBlock() {
    static const std::shared_ptr<const Block> empty = std::make_shared<const Block>();
    return empty;
  }
  // Weak entries: a block lives only as long as lists hold it. Blocks interned in place and
  // edited later stay in the pool but no longer compare equal to what they were.
  static std::vector<std::weak_ptr<const Block>>& internPool() {
    static std::vector<std::weak_ptr<const Block>> pool;
    return pool;
  }

  std::shared_ptr<const Block> block_;  // never null
};

/// A shared list reads and writes as the plain list it holds.
template <class T>
struct FieldCodec<SharedList<T>> {
  static void read(const Json& v, SharedList<T>& f, ReadContext& context) {
    std::vector<T> items;
    FieldCodec<std::vector<T>>::read(v, items, context);
    f.assign(std::move(items));
  }
  static Json write(const SharedList<T>& f) { return FieldCodec<std::vector<T>>::write(f.items()); }
};

}  // namespace platform

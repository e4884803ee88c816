#pragma once
// The component list of a game object. Most objects carry their Transform and one component more
// (a part of a model and its renderer), so the list keeps room for two inside the object and takes
// a heap block only beyond that: a battle of thousands of units saves a block on nearly every
// object.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/core/Component.h"

namespace platform {

/// A vector of components with room for two inside the list itself.
class ComponentList {
 public:
  using value_type = ComponentPtr;
  using iterator = ComponentPtr*;
  using const_iterator = const ComponentPtr*;

  ComponentList() {}
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    std::destroy(begin(), end());
    if (onHeap()) ::operator delete(heap_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  /// Elements it holds before it needs a larger block.
  size_t capacity() const { return capacity_; }

  ComponentPtr* data() { return onHeap() ? heap_ : local_; }
  const ComponentPtr* data() const { return onHeap() ? heap_ : local_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  ComponentPtr& operator[](size_t i) {
    assert(i < size_);
    return data()[i];
  }
  const ComponentPtr& operator[](size_t i) const {
    assert(i < size_);
    return data()[i];
  }
  ComponentPtr& back() { return (*this)[size_ - 1]; }
  const ComponentPtr& back() const { return (*this)[size_ - 1]; }

  /// Room for `count` elements in one block (no block while they fit inside the list).
  void reserve(size_t count) {
    if (count > capacity_) grow(count);
  }
  void push_back(ComponentPtr component) {
    if (size_ == capacity_) grow(size_t{capacity_} * 2);
    std::construct_at(data() + size_, std::move(component));
    ++size_;
  }
  /// Removes [first, last), as std::vector::erase does.
  iterator erase(iterator first, iterator last) {
    iterator out = std::move(last, end(), first);
    std::destroy(out, end());
    size_ = static_cast<uint16_t>(out - begin());
    return first;
  }

 private:
  static constexpr uint16_t kLocal = 2;

  bool onHeap() const { return capacity_ > kLocal; }
  void grow(size_t count) {
    auto* block = static_cast<ComponentPtr*>(::operator new(count * sizeof(ComponentPtr)));
    ComponentPtr* old = data();
    for (uint16_t i = 0; i < size_; ++i) {
      std::construct_at(block + i, std::move(old[i]));
      std::destroy_at(old + i);
    }
    if (onHeap()) ::operator delete(heap_);
    heap_ = block;
    assert(count <= UINT16_MAX && "too many components on one object");
    capacity_ = static_cast<uint16_t>(count);
  }

  union {
    ComponentPtr local_[kLocal];
    ComponentPtr* heap_;
  };
  // 16-bit counts leave the list's last bytes to the fields its object puts after it.
  uint16_t size_ = 0;
  uint16_t capacity_ = kLocal;
};

}  // namespace platform

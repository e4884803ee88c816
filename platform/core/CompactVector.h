#pragma once
// A vector of plain values in 16 bytes (a pointer and two 32-bit counts) instead of 24, for lists
// that every object carries and most leave empty (a transform's children).

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace platform {

/// The part of std::vector's interface the scene uses, for trivially copyable values.
template <class T>
class CompactVector {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  CompactVector() = default;
  CompactVector(const CompactVector& other) { *this = other; }
  CompactVector& operator=(const CompactVector& other) {
    if (this == &other) return *this;
    clear();
    reserve(other.size_);
    if (other.size_) std::memcpy(data_, other.data_, other.size_ * sizeof(T));
    size_ = other.size_;
    return *this;
  }
  ~CompactVector() { std::free(data_); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  T& operator[](size_t i) {
    assert(i < size_);
    return data_[i];
  }
  const T& operator[](size_t i) const {
    assert(i < size_);
    return data_[i];
  }
  /// Checked, as std::vector::at: an index out of range throws instead of reading past the end.
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("CompactVector::at: index out of range");
    return data_[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  void reserve(size_t count) {
    if (count > capacity_) reallocate(count);
  }
  void push_back(const T& value) {
    const T copy = value;  // `value` may live in this vector
    if (size_ == capacity_) reallocate(capacity_ ? 2 * size_t{capacity_} : 1);
    data_[size_++] = copy;
  }
  void pop_back() {
    assert(size_ > 0);
    --size_;
  }
  void clear() { size_ = 0; }
  iterator insert(const_iterator position, const T& value) {
    const size_t at = static_cast<size_t>(position - data_);
    assert(at <= size_);
    const T copy = value;  // `value` may live in this vector
    push_back(copy);
    if (size_ - 1 > at) std::memmove(data_ + at + 1, data_ + at, (size_ - 1 - at) * sizeof(T));
    data_[at] = copy;
    return data_ + at;
  }
  /// Removes [first, last), as std::vector::erase does.
  iterator erase(const_iterator first, const_iterator last) {
    const size_t from = static_cast<size_t>(first - data_);
    const size_t to = static_cast<size_t>(last - data_);
    assert(from <= to && to <= size_);
    if (size_ > to) std::memmove(data_ + from, data_ + to, (size_ - to) * sizeof(T));
    size_ -= static_cast<uint32_t>(to - from);
    return data_ + from;
  }

 private:
  void reallocate(size_t count) {
    assert(count <= UINT32_MAX);
    void* block = std::realloc(data_, count * sizeof(T));
    if (!block) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    capacity_ = static_cast<uint32_t>(count);
  }

  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace platform

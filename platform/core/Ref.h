#pragma once
// A handle to a game object or to one of its components that reads as empty once the object (or the
// component) has been destroyed.

#include <type_traits>

#include "platform/core/ObjectId.h"

namespace platform {

class GameObject;
class Component;

/// Resolves whether `component` is still attached to `object` (defined in GameObject.cpp).
bool objectHasComponent(const GameObject* object, const Component* component);
/// The id of an object (defined in GameObject.cpp).
ObjectId idOf(const GameObject* object);
/// The owner of a component (defined in GameObject.cpp).
GameObject* ownerOf(const Component* component);

// A component handle's last answer to "still attached?" and the object's removal count it was
// given at. An object handle needs none: it is 16 bytes instead of 24.
template <class T>
struct RefAttachCache {
  mutable uint32_t removedSeen = 0;
  mutable bool attached = false;
  mutable bool checked = false;
};
template <>
struct RefAttachCache<GameObject> {};

/// Handle to a GameObject or a component of type T; empty when the target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }

  /// The live target, or nullptr.
  T* get() const {
    if constexpr (std::is_same_v<T, GameObject>) {
      return ObjectRegistry::resolve(id_);
    } else {
      uint32_t removed = 0;
      GameObject* object = ObjectRegistry::resolve(id_, removed);
      if (!object) return nullptr;
      // Whether the component is still attached changes only when one is taken off the object.
      if (!cache_.checked || removed != cache_.removedSeen) {
        cache_.attached = objectHasComponent(object, ptr_);
        cache_.removedSeen = removed;
        cache_.checked = true;
      }
      return cache_.attached ? ptr_ : nullptr;
    }
  }
  void reset(T* target = nullptr) {
    if constexpr (!std::is_same_v<T, GameObject>) cache_.checked = false;
    if (!target) {
      id_ = {};
      ptr_ = nullptr;
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      id_ = idOf(target);
    } else {
      id_ = idOf(ownerOf(target));
    }
    ptr_ = target;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  /// The raw pointer last assigned, without checking it is alive (for remapping copies only).
  T* unsafeRaw() const { return ptr_; }
  ObjectId objectId() const { return id_; }

 private:
  ObjectId id_{};
  T* ptr_ = nullptr;
  [[no_unique_address]] RefAttachCache<T> cache_;
};

static_assert(sizeof(void*) != 8 || sizeof(Ref<GameObject>) == 16);

}  // namespace platform

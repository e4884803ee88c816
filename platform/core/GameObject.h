#pragma once
// A named object in a scene: tag, layer, active flag, a transform and an ordered list of
// components.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentList.h"
#include "platform/core/InternedName.h"
#include "platform/core/ObjectId.h"
#include "platform/core/Transform.h"

namespace platform {

class Scene;

/// An object of a scene; created and destroyed through its Scene.
class GameObject {
 public:
  // Objects come from the shared block pool, as components do.
  static void* operator new(size_t bytes);
  static void operator delete(void* block, size_t bytes);

  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;

  /// Tag used by the tag queries ("Untagged" by default).
  const std::string& tag() const { return tag_.str(); }
  void setTag(std::string_view tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // (`layer`, the render/physics layer, is declared with the fields below.)

  /// The object's own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and all its ancestors.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  ObjectId id() const { return id_; }
  /// Creation order within the process; queries return objects in this order.
  uint64_t serial() const { return serial_; }
  /// True once destroy was requested (it takes effect at the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

  /// Adds a component of type T, constructed from `args`.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  /// Adds an already constructed component (the loader and instantiate use this).
  Component& attach(std::unique_ptr<Component> component);

  /// First component of type T (or derived), or nullptr.
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyRequested()) return typed;
    }
    return nullptr;
  }
  /// All components of type T on this object.
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyRequested())
        out.push_back(typed);
    }
    return out;
  }
  /// First component of type T on this object or its descendants (depth first).
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (Transform* child : transform_.children()) {
      if (T* found = child->gameObject().getComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  /// All components of type T on this object and its descendants (depth first).
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  /// Every component, Transform first.
  const ComponentList& components() const { return components_; }

  /// Whether `component` is attached to this object (pointer compare only; safe for dangling ones).
  bool hasComponent(const Component* component) const;

 private:
  friend class Scene;
  friend class Transform;
  GameObject(Scene& scene, std::string name);

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* c : getComponents<T>())
      out.push_back(c);
    for (Transform* child : transform_.children())
      child->gameObject().collectInChildren<T>(out, includeInactive);
  }
  // Recomputes activeInHierarchy for this subtree and notifies components and the tag index.
  void refreshHierarchyActive();

  static const InternedName& untagged();

  Scene* scene_;
  ObjectId id_;
  uint64_t serial_;
  InternedName tag_ = untagged();  // one shared copy of each tag's text
  // Part of the object itself (not a heap block of its own), first in the component list; it
  // outlives the other components, which are destroyed before it. The fields after it and after
  // the component list fill their last unused bytes (an object of a battle's hundred thousands
  // takes 192 bytes rather than 216).
  [[no_unique_address]] mutable Transform transform_;

 public:
  /// Render/physics layer, 0..31.
  int layer = 0;

 private:
  [[no_unique_address]] ComponentList components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
};

template <class T>
T* Component::getComponent() const {
  return gameObject_->getComponent<T>();
}

}  // namespace platform

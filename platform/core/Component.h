#pragma once
// Components live on game objects. `Component` is the plain kind (Transform, renderers);
// `Behaviour` adds the enabled flag and the per-frame callbacks. The lifecycle order the game
// relies on:
//   awake (object created or scene loaded, before any start) → onEnable → start (once, before the
//   first update after the behaviour is first active and enabled) → each physics step fixedUpdate,
//   then trigger/collision callbacks → each frame update, timers and sequences, lateUpdate →
//   onDisable / onDestroy (destroy takes effect at the end of the frame).

#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace platform {

class Component;
class GameObject;
class Transform;
class Scene;
struct ComponentType;
struct Collision;

/// Deletes a component unless it is part of its object (the Transform).
struct ComponentDeleter {
  void operator()(Component* component) const;
};
/// How an object holds its components.
using ComponentPtr = std::unique_ptr<Component, ComponentDeleter>;

/// Base of every component: owned by one game object.
class Component {
 public:
  Component() = default;
  /// Copies carry no owner; instantiate copies fields through visit(), never whole components.
  Component(const Component&) {}
  Component& operator=(const Component&) { return *this; }
  virtual ~Component() = default;

  // Components come from the shared block pool (a battle makes them by the hundred thousand).
  static void* operator new(size_t bytes);
  static void operator delete(void* block, size_t bytes);
  // Over-aligned ones from the general heap. The unsized release: not every compiler offers the
  // sized aligned one by default.
  static void* operator new(size_t bytes, std::align_val_t alignment) {
    return ::operator new(bytes, alignment);
  }
  static void operator delete(void* block, size_t, std::align_val_t alignment) {
    ::operator delete(block, alignment);
  }

  /// The object this component is attached to.
  GameObject& gameObject() const { return *gameObject_; }
  /// The object's transform.
  Transform& transform() const;
  /// The scene of the object.
  Scene& scene() const;
  /// Registered type name ("Unit", "Transform"), or "" for an unregistered type.
  const std::string& typeName() const;
  /// The registry entry of this component's type, or nullptr.
  const ComponentType* type() const { return type_; }
  /// True once destroy was requested for this component or its object.
  bool destroyRequested() const { return destroyRequested_; }

  /// Whether the component takes part in the frame: its object is active and, for behaviours, it is
  /// enabled.
  bool isActiveAndEnabled() const;
  /// Enabled flag; plain components are always enabled.
  virtual bool enabledSelf() const { return true; }

  /// First component of type T on the same object.
  template <class T>
  T* getComponent() const;

 protected:
  /// Called once when the component first becomes part of an active object.
  virtual void awake() {}
  /// Called when the component becomes active and enabled.
  virtual void onEnable() {}
  /// Called when the component stops being active and enabled (also before destruction).
  virtual void onDisable() {}
  /// Called when the component is destroyed (end of frame).
  virtual void onDestroy() {}
  /// Called when the object's tag changed.
  virtual void onTagChanged() {}

 protected:
  // Re-evaluates isActiveAndEnabled and sends awake/onEnable/onDisable as needed.
  void refreshActiveState();

 private:
  friend class GameObject;
  friend class Scene;
  friend class ComponentRegistry;
  friend struct ComponentDeleter;
  static constexpr uint32_t kNoSlot = ~uint32_t(0);
  GameObject* gameObject_ = nullptr;
  const ComponentType* type_ = nullptr;
  // A behaviour's row in its scene's behaviour table (Scene::runPhase); kNoSlot for the others.
  uint32_t slot_ = kNoSlot;
  // Bits, so that a behaviour's own flags still fit in the 32 bytes of a plain component.
  bool awoken_ : 1 = false;
  bool enabledState_ : 1 = false;  // last state reported through onEnable/onDisable
  bool destroyRequested_ : 1 = false;
  bool embedded_ : 1 = false;  // part of its object: never deleted on its own
  virtual void queueStartIfNeeded() {}
};

/// A component with an enabled flag and per-frame callbacks.
class Behaviour : public Component {
 public:
  /// Enabled flag set on the component itself.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool enabledSelf() const override { return enabled_; }

  template <class V>
  void visitBase(V& v) {
    v("enabled", enabled_);
  }

 protected:
  /// Once, before the first update after the behaviour is first active and enabled.
  virtual void start() {}
  // The empty defaults note that the class has nothing to do in their phase, so that the scene
  // stops calling them (a battle has tens of thousands of behaviours, most without one).
  /// Every frame while active and enabled.
  virtual void update() { emptyPhases_ |= kNoUpdate; }
  /// Every frame after timers and sequences.
  virtual void lateUpdate() { emptyPhases_ |= kNoLateUpdate; }
  /// Every physics step.
  virtual void fixedUpdate() { emptyPhases_ |= kNoFixedUpdate; }
  /// A collider entered a trigger on this object (after the physics step).
  virtual void onTriggerEnter(const Collision&) {}
  /// A collider started touching a collider of this object (after the physics step).
  virtual void onCollisionEnter(const Collision&) {}

 private:
  friend class Scene;
  friend class GameObject;
  enum : unsigned char { kNoUpdate = 1, kNoLateUpdate = 2, kNoFixedUpdate = 4 };
  bool enabled_ = true;
  bool started_ : 1 = false;
  bool startQueued_ : 1 = false;
  unsigned char emptyPhases_ = 0;
  void queueStartIfNeeded() override;
};

}  // namespace platform

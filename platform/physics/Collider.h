#pragma once
// Base of the collider components. An enabled collider on an active object is a body in its
// scene's physics world; disabling it, deactivating the object or destroying either takes the body
// out. Without a Rigidbody on its object a collider follows its transform (kinematic, moved by code
// or navigation) and makes contacts only with bodies that have a Rigidbody. Sizes follow the
// object's lossy scale.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class PhysicsSystem;
class Rigidbody;
struct BodyDef;

/// A collision shape on a game object; the subclasses say which shape.
class Collider : public Behaviour {
 public:
  /// Trigger colliders only report overlaps (onTriggerEnter); nothing bounces off them.
  bool isTrigger() const { return isTrigger_; }
  /// Switches between trigger and solid; rebuilds the body.
  void setTrigger(bool trigger);
  /// Shape centre in the object's local space, world units before scale.
  Vec3 center() const { return center_; }
  /// Moves the shape centre; rebuilds the body.
  void setCenter(const Vec3& center);

  /// The Rigidbody that moves this collider's body, or nullptr while it follows its transform.
  Rigidbody* attachedRigidbody() const;
  /// True while the collider has a body in the physics world.
  bool inWorld() const { return entry_ >= 0; }

  template <class V>
  void visit(V& v) {
    v("isTrigger", isTrigger_);
    v("center", center_);
  }

  /// Fills the shape and its centre offset for an object of this lossy scale; false (after
  /// logging why) when the collider cannot make a body.
  virtual bool describe(BodyDef& def, const Vec3& lossyScale) const = 0;
  /// Whether the body turns with the object (height fields stay axis-aligned).
  virtual bool followsRotation() const { return true; }
  /// Whether the body never moves on its own account (terrain): static instead of kinematic.
  virtual bool isStaticShape() const { return false; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  /// Rebuilds the body after a shape field changed (no-op while out of the world).
  void shapeChanged();

 private:
  friend class PhysicsSystem;
  bool isTrigger_ = false;
  Vec3 center_{0.0f};
  bool wanted_ = false;  // enabled on an active object: should have a body
  int32_t entry_ = -1;   // index in the system's entries; -1 while out of the world
};

}  // namespace platform

#pragma once
// Puts the collider on the same object under physics: gravity, forces, velocity, collisions. The
// physics step writes the body's pose into the transform; a transform moved by code teleports the
// body. A kinematic rigid body is moved by its transform only (a stuck arrow follows the unit it is
// parented under) but still makes contacts with colliders that have no rigid body.
//
// One collider per rigid body: the first enabled collider of the object carries the body; further
// colliders on the object are left out of the world (with a warning). Colliders on child objects
// are separate bodies that follow their own transforms.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Collider;
class PhysicsSystem;

/// Rigid-body dynamics for the collider of its object.
class Rigidbody : public Component {
 public:
  /// Mass in kilograms (> 0).
  float mass() const { return mass_; }
  /// Changes the mass; the body is rebuilt and keeps its velocity.
  void setMass(float mass);
  /// Linear drag per second: each step velocity is divided by (1 + drag × step).
  float drag() const { return drag_; }
  /// Changes the drag; the body is rebuilt and keeps its velocity.
  void setDrag(float drag);
  /// Whether world gravity acts on the body.
  bool useGravity() const { return useGravity_; }
  /// Turns gravity on or off; the body is rebuilt and keeps its velocity.
  void setUseGravity(bool useGravity);
  /// Kinematic bodies are moved by their transform only, never by forces or collisions.
  bool isKinematic() const { return isKinematic_; }
  /// Switches between kinematic and dynamic. Turned kinematic inside a contact callback of its
  /// own swept path (an arrow sticking), the body is first moved back to where the sweep met the
  /// other collider, and its transform with it.
  void setKinematic(bool kinematic);
  /// Fast body (an arrow): its path is swept every step so it cannot pass through a collider.
  bool continuous() const { return continuous_; }
  /// Turns the sweep on or off; the body is rebuilt and keeps its velocity.
  void setContinuous(bool continuous);
  /// Radius of the sphere swept along a continuous body's path, world units.
  float sweepRadius() const { return sweepRadius_; }
  /// Changes the sweep radius; the body is rebuilt and keeps its velocity.
  void setSweepRadius(float radius);

  /// Linear velocity, world units per second (zero while the object has no body).
  Vec3 velocity() const;
  /// Sets the linear velocity, world units per second (dynamic bodies only).
  void setVelocity(const Vec3& velocity);
  /// Adds a world-space force in newtons for the next physics step only: Δv = force × step / mass.
  /// Ignored while kinematic or without a body.
  void addForce(const Vec3& worldForce);

  /// The collider whose body this rigid body moves, or nullptr.
  Collider* attachedCollider() const;

  template <class V>
  void visit(V& v) {
    v("mass", mass_);
    v("drag", drag_);
    v("useGravity", useGravity_);
    v("isKinematic", isKinematic_);
    v("continuous", continuous_);
    v("sweepRadius", sweepRadius_);
  }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  // Rebuilds the bodies of the object's colliders after a field change.
  void paramsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool continuous_ = false;
  float sweepRadius_ = 0.05f;
  bool leaving_ = false;        // being disabled or destroyed: carries no body
  Collider* driven_ = nullptr;  // collider whose body this moves; null while none
};

}  // namespace platform

/*
 * Ties a collider's enabled state to a body kept by the scene's PhysicsSystem. Enabling adds the
 * collider and disabling removes it, while a changed shape field rebuilds the body only if there
 * is one. The system is a friend and shares wanted_ and entry_ with this class.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void Collider::setTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(const Vec3& center) {
  if (center_ == center) return;
  center_ = center;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  if (const PhysicsSystem* system = scene().findSystem<PhysicsSystem>()) {
    if (const auto* entry = system->entryOf(*this)) return entry->rigidbody;
  }
  return nullptr;
}

void Collider::awake() {
  scene().system<PhysicsSystem>();
}

void Collider::onEnable() {
  wanted_ = true;
  scene().system<PhysicsSystem>().add(*this);
}

void Collider::onDisable() {
  wanted_ = false;
  PhysicsSystem* system = scene().findSystem<PhysicsSystem>();
  if (!system) return;
  // The lookup goes through the collider's entry, so it has to come before remove().
  const bool carriedRigidbody = attachedRigidbody() != nullptr;
  system->remove(*this);
  // Another collider of the object may carry the rigid body now.
  if (carriedRigidbody && !gameObject().destroyRequested()) system->refreshObject(gameObject());
}

void Collider::shapeChanged() {
  // Fields set while out of the world are simply read at the next build.
  if (entry_ < 0) return;
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>()) system->rebuild(*this);
}

}  // namespace platform

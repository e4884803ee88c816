#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace platform {

void Rigidbody::setMass(float mass) {
  if (mass_ == mass) return;
  mass_ = mass;
  paramsChanged();
}

void Rigidbody::setDrag(float drag) {
  if (drag_ == drag) return;
  drag_ = drag;
  paramsChanged();
}

void Rigidbody::setUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  paramsChanged();
}

void Rigidbody::setContinuous(bool continuous) {
  if (continuous_ == continuous) return;
  continuous_ = continuous;
  paramsChanged();
}

void Rigidbody::setSweepRadius(float radius) {
  if (sweepRadius_ == radius) return;
  sweepRadius_ = radius;
  paramsChanged();
}

void Rigidbody::setKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  if (PhysicsSystem* system = driven_ ? scene().findSystem<PhysicsSystem>() : nullptr) {
    system->setKinematic(*this, kinematic);
  } else {
    isKinematic_ = kinematic;
  }
}

Vec3 Rigidbody::velocity() const {
  if (!driven_) return Vec3(0.0f);
  const PhysicsSystem& system = *scene().findSystem<PhysicsSystem>();
  return system.world().getVelocity(system.bodyOf(*driven_)).value_or(Vec3(0.0f));
}

void Rigidbody::setVelocity(const Vec3& velocity) {
  if (!driven_) return;
  PhysicsSystem& system = *scene().findSystem<PhysicsSystem>();
  system.world().setVelocity(system.bodyOf(*driven_), velocity);
}

void Rigidbody::addForce(const Vec3& worldForce) {
  if (!driven_) return;
  PhysicsSystem& system = *scene().findSystem<PhysicsSystem>();
  system.world().addForce(system.bodyOf(*driven_), worldForce);
}

Collider* Rigidbody::attachedCollider() const {
  return driven_;
}

void Rigidbody::onEnable() {
  leaving_ = false;
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>()) {
    system->refreshObject(gameObject());
  }
}

void Rigidbody::onDisable() {
  leaving_ = true;
  if (gameObject().destroyRequested()) return;
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>()) {
    system->refreshObject(gameObject());
  }
}

void Rigidbody::paramsChanged() {
  if (!driven_) return;
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>()) {
    system->refreshObject(gameObject(), /*rebuildDriven=*/true);
  }
}

}  // namespace platform

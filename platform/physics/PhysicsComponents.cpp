/*
 * Enters the five physics component types in the shared ComponentRegistry under their class names
 * and attaches some of their methods as operations found by a string, so code that holds only
 * these names can look the types and operations up.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace platform {

void registerPhysicsComponents() {
  auto& registry = ComponentRegistry::instance();
  registry.add<BoxCollider>("BoxCollider");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<TerrainCollider>("TerrainCollider").operation("refresh", &TerrainCollider::refresh);
  registry.add<Rigidbody>("Rigidbody")
      .operation("setKinematic", &Rigidbody::setKinematic)
      .operation("setUseGravity", &Rigidbody::setUseGravity)
      .operation("setMass", &Rigidbody::setMass);
}

}  // namespace platform

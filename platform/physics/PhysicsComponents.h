#pragma once
// Registration of the physics components.

namespace platform {

/// Registers BoxCollider, SphereCollider, CapsuleCollider, TerrainCollider and Rigidbody.
void registerPhysicsComponents();

}  // namespace platform

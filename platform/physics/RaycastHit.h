#pragma once
// What a ray cast of game code met: the first collider along the ray.

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Collider;

/// The closest collider a ray met.
struct RaycastHit {
  /// Hit point in the world, world units.
  Vec3 point{0.0f};
  /// Unit surface normal at the hit point, facing the ray's origin.
  Vec3 normal{0.0f, 1.0f, 0.0f};
  /// Distance from the ray's origin to the hit point, world units.
  float distance = 0.0f;
  /// The object of the collider hit.
  GameObject* object = nullptr;
  /// The collider hit.
  Collider* collider = nullptr;
};

}  // namespace platform

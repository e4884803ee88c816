#pragma once
// The closest body a ray cast met.

#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/physics/BodyId.h"

namespace platform {

/// Closest hit of a ray cast.
struct RayHit {
  /// Hit point in the world, world units.
  glm::vec3 point{0.0f};
  /// Unit surface normal at the hit point, facing the ray origin's side.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  /// Distance from the ray origin to the hit point, world units.
  float distance = 0.0f;
  /// userId of the body hit.
  uint64_t userId = 0;
  /// The body hit.
  BodyId body;
};

}  // namespace platform

#pragma once
// A pair of bodies that started touching in the last step.

#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/physics/BodyId.h"

namespace platform {

/// Two bodies that touch after a step but did not after the step before.
struct ContactBegin {
  /// First body of the pair (the bullet, for a contact found by a bullet sweep).
  BodyId bodyA;
  /// Second body of the pair.
  BodyId bodyB;
  /// userId of bodyA.
  uint64_t userA = 0;
  /// userId of bodyB.
  uint64_t userB = 0;
  /// True when either body is a trigger (the pair does not collide, it only overlaps).
  bool trigger = false;
  /// Found by bodyA's bullet sweep: bodyA is already at the end of its step, past the point.
  bool swept = false;
  /// For a swept contact: where along bodyA's path of this step, 0 at its start, 1 at its end.
  float fraction = 0.0f;
  /// First contact point, on the surface of bodyB, world units.
  glm::vec3 point{0.0f};
  /// Unit contact normal on bodyB, pointing from bodyB towards bodyA.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

}  // namespace platform

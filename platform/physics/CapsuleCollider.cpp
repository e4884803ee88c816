/*
 * Turns a capsule's own size and the object's scale into a body definition, and rebuilds the body
 * only when a setter changes a value.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BodyDef.h"

namespace platform {

void CapsuleCollider::setRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  shapeChanged();
}

bool CapsuleCollider::describe(BodyDef& def, const Vec3& lossyScale) const {
  // A mirrored scale still gives a positive size: radius 0.5 at scale x -2, z 1 becomes 1.
  const float across = std::max(std::abs(lossyScale.x), std::abs(lossyScale.z));
  def.shape = CapsuleShape{radius_ * across, height_ * std::abs(lossyScale.y)};
  def.center = center() * lossyScale;
  return true;
}

}  // namespace platform

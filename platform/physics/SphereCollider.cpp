#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/physics/BodyDef.h"

namespace platform {

void SphereCollider::setRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  shapeChanged();
}

bool SphereCollider::describe(BodyDef& def, const Vec3& lossyScale) const {
  const Vec3 scale = glm::abs(lossyScale);
  def.shape = SphereShape{radius_ * std::max({scale.x, scale.y, scale.z})};
  def.center = center() * lossyScale;
  return true;
}

}  // namespace platform

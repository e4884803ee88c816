/*
 * Turns a box's full size and its object's scale into the shape and offset of a body description.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/BodyDef.h"

namespace platform {

void BoxCollider::setSize(const Vec3& size) {
  if (size_ == size) return;
  size_ = size;
  shapeChanged();
}

bool BoxCollider::describe(BodyDef& def, const Vec3& lossyScale) const {
  // Half extents drop the scale's sign, so mirroring keeps them positive: size 2 at scale -3 gives
  // 3.
  def.shape = BoxShape{0.5f * size_ * glm::abs(lossyScale)};
  def.center = center() * lossyScale;
  return true;
}

}  // namespace platform

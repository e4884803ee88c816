#pragma once
// Capsule collider along the object's local y axis (a standing unit): the radius follows the
// larger of the x and z scales, the height the y scale.

#include "platform/physics/Collider.h"

namespace platform {

/// A capsule-shaped collider standing along local y.
class CapsuleCollider : public Collider {
 public:
  /// Radius of the caps and the cylinder, world units before scale.
  float radius() const { return radius_; }
  /// Changes the radius; rebuilds the body.
  void setRadius(float radius);
  /// Height from cap tip to cap tip, world units before scale; below 2 × radius it is a sphere.
  float height() const { return height_; }
  /// Changes the height; rebuilds the body.
  void setHeight(float height);

  template <class V>
  void visit(V& v) {
    Collider::visit(v);
    v("radius", radius_);
    v("height", height_);
  }

  bool describe(BodyDef& def, const Vec3& lossyScale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

}  // namespace platform

#pragma once
// Sphere collider around the collider's centre; its radius grows with the largest scale axis.

#include "platform/physics/Collider.h"

namespace platform {

/// A sphere-shaped collider.
class SphereCollider : public Collider {
 public:
  /// Radius, world units before scale.
  float radius() const { return radius_; }
  /// Changes the radius; rebuilds the body.
  void setRadius(float radius);

  template <class V>
  void visit(V& v) {
    Collider::visit(v);
    v("radius", radius_);
  }

  bool describe(BodyDef& def, const Vec3& lossyScale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace platform

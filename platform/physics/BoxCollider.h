#pragma once
// Box collider: a box of `size` around the collider's centre, turned with the object.

#include "platform/physics/Collider.h"

namespace platform {

/// A box-shaped collider.
class BoxCollider : public Collider {
 public:
  /// Full size along the local axes, world units before scale.
  Vec3 size() const { return size_; }
  /// Resizes the box; rebuilds the body.
  void setSize(const Vec3& size);

  template <class V>
  void visit(V& v) {
    Collider::visit(v);
    v("size", size_);
  }

  bool describe(BodyDef& def, const Vec3& lossyScale) const override;

 private:
  Vec3 size_{1.0f};
};

}  // namespace platform

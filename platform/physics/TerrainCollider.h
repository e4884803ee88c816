#pragma once
// Collider of the object's Terrain height field: the same samples and triangle split the renderer
// and the navmesh bake use, so ray hits agree with Terrain::heightAt at the samples. Static; like
// Terrain it ignores the object's rotation and scale, and it ignores the collider's center. Call
// refresh() after changing the terrain's heights.

#include "platform/physics/Collider.h"

namespace platform {

/// A collider built from the Terrain component on the same object.
class TerrainCollider : public Collider {
 public:
  /// Rebuilds the height field from the terrain's current samples.
  void refresh() { shapeChanged(); }

  template <class V>
  void visit(V& v) {
    Collider::visit(v);
  }

  bool describe(BodyDef& def, const Vec3& lossyScale) const override;
  bool followsRotation() const override { return false; }
  bool isStaticShape() const override { return true; }
};

}  // namespace platform

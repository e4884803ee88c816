#pragma once
// Internal: turns a Shape description into the Bullet shape and the data Bullet keeps pointing at.

#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/Shape.h"

namespace platform {

/// A built Bullet shape with everything it refers to; owned by one body.
struct BulletShape {
  /// The collision shape handed to the body.
  std::unique_ptr<btCollisionShape> shape;
  /// Triangles of a mesh shape (Bullet keeps a pointer to them).
  std::unique_ptr<btTriangleMesh> mesh;
  /// Heights of a height field (Bullet keeps a pointer to them).
  std::vector<float> heights;
  /// Where Bullet's shape origin sits in the shape's own space: Bullet centres height fields on
  /// their bounds, while ours start at the grid corner.
  btVector3 origin{0, 0, 0};
  /// Height fields and meshes cannot be dynamic.
  bool concave = false;
};

/// Builds the Bullet shape; on an invalid description returns null and says why in `error`.
std::unique_ptr<BulletShape> makeBulletShape(const Shape& shape, std::string& error);

}  // namespace platform

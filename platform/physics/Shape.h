#pragma once
// Collision shapes a body can carry, as plain descriptions; the world builds the Bullet shapes.

#include <cstdint>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace platform {

/// Box around the body centre.
struct BoxShape {
  /// Half of the box size along each local axis, world units.
  glm::vec3 halfExtents{0.5f};
};

/// Sphere around the body centre.
struct SphereShape {
  /// Radius, world units.
  float radius = 0.5f;
};

/// Capsule along the local y axis.
struct CapsuleShape {
  /// Radius of the caps and the cylinder, world units.
  float radius = 0.5f;
  /// Full height from cap tip to cap tip, world units; below 2 × radius it is a sphere.
  float height = 2.0f;
};

/// Static terrain: a grid of heights. Vertex (x, z) sits at local (x × cellSize, h, z × cellSizeZ),
/// so the body position is the corner of the grid at height 0.
struct HeightFieldShape {
  /// Number of grid vertices along local x (at least 2).
  int countX = 2;
  /// Number of grid vertices along local z (at least 2).
  int countZ = 2;
  /// Distance between neighbouring vertices along local x (and z unless cellSizeZ is set), world
  /// units.
  float cellSize = 1.0f;
  /// countX × countZ heights in world units, row by row: heights[z * countX + x].
  std::vector<float> heights = std::vector<float>(4, 0.0f);
  /// Distance between neighbouring vertices along local z, world units; 0 means cellSize.
  float cellSizeZ = 0.0f;
};

/// Static (or kinematic) triangle mesh in body space.
struct MeshShape {
  /// Vertex positions, world units.
  std::vector<glm::vec3> vertices;
  /// Three vertex indices per triangle.
  std::vector<uint32_t> indices;
};

/// Any shape a body can carry. Height fields and meshes are concave: only static or kinematic.
using Shape = std::variant<BoxShape, SphereShape, CapsuleShape, HeightFieldShape, MeshShape>;

}  // namespace platform

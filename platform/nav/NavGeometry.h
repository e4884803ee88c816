#pragma once
// The triangle soup a navmesh is baked from: the walkable ground and the static obstacles standing
// on it, in world coordinates (y up).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

namespace platform {

/// World-space triangles to bake a navmesh from; walkable ones are wound so their normal points up.
struct NavGeometry {
  std::vector<glm::vec3> vertices;
  /// Three vertex indices per triangle.
  std::vector<uint32_t> indices;

  /// Appends one triangle.
  void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  /// Appends a regular grid of cellsX × cellsZ quads starting at `origin`, each `spacing` world
  /// units wide, whose vertex heights come from `height(x, z)` (world x and z in, world y out).
  void addHeightField(const glm::vec3& origin, int cellsX, int cellsZ, float spacing,
                      const std::function<float(float x, float z)>& height);
  /// Appends a closed axis-aligned box (an obstacle, or a raised platform).
  void addBox(const glm::vec3& minCorner, const glm::vec3& maxCorner);
  /// Appends every triangle of `other`.
  void append(const NavGeometry& other);

  /// Number of triangles.
  size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace platform

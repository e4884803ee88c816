/*
 * Collects world-space triangles into one indexed list, piece by piece. Each method takes the
 * current vertex count as its base, adds its own vertices and offsets its indices by that base, so
 * earlier pieces stay valid and separate calls never share vertices.
 */
#include "platform/nav/NavGeometry.h"

namespace platform {

void NavGeometry::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::addHeightField(const glm::vec3& origin, int cellsX, int cellsZ, float spacing,
                                 const std::function<float(float x, float z)>& height) {
  // Without this, a grid with zero cells on one side would still leave unused vertices behind.
  if (cellsX <= 0 || cellsZ <= 0) return;
  const auto base = static_cast<uint32_t>(vertices.size());
  // Neighbouring cells share corners: 2 × 1 cells give 3 × 2 = 6 vertices, and cell (1, 0) uses
  // base + 1, 2, 4 and 5.
  const int columns = cellsX + 1;
  for (int iz = 0; iz <= cellsZ; ++iz) {
    for (int ix = 0; ix <= cellsX; ++ix) {
      const float x = origin.x + static_cast<float>(ix) * spacing;
      const float z = origin.z + static_cast<float>(iz) * spacing;
      // The callback's height is relative to origin.y: with origin.y = 10, a returned 2 lands at y
      // = 12.
      vertices.emplace_back(x, origin.y + height(x, z), z);
    }
  }
  for (int iz = 0; iz < cellsZ; ++iz) {
    for (int ix = 0; ix < cellsX; ++ix) {
      const uint32_t v00 = base + static_cast<uint32_t>(iz * columns + ix);
      const uint32_t v10 = v00 + 1;
      const uint32_t v01 = v00 + static_cast<uint32_t>(columns);
      const uint32_t v11 = v01 + 1;
      // Wound so the normals point up (+y): Recast only walks on up-facing triangles.
      indices.insert(indices.end(), {v00, v01, v11, v00, v11, v10});
    }
  }
}

// Needs lo <= hi on each axis; swapping one pair turns the box inside out, leaving its top facing
// down.
void NavGeometry::addBox(const glm::vec3& lo, const glm::vec3& hi) {
  const auto base = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    vertices.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  }
  // Outward-facing quads: -x, +x, -y, +y, -z, +z (corner bits: x = 1, y = 2, z = 4).
  static constexpr uint32_t kQuads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& q : kQuads) {
    // Both halves keep the quad's corner order, so they face the same way.
    indices.insert(indices.end(), {base + q[0], base + q[1], base + q[2]});
    indices.insert(indices.end(), {base + q[0], base + q[2], base + q[3]});
  }
}

void NavGeometry::append(const NavGeometry& other) {
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  indices.reserve(indices.size() + other.indices.size());
  for (uint32_t index : other.indices)
    indices.push_back(base + index);
}

}  // namespace platform

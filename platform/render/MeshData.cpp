/*
 * Builds CPU meshes from plain arrays and derives normals, a bounding sphere and a validity check
 * from them. Normals and validity depend on the index list, while the bounds look at all vertices,
 * whether a triangle uses them or not.
 */
#include "platform/render/MeshData.h"

#include <algorithm>

namespace platform {

MeshData MeshData::fromArrays(std::span<const glm::vec3> positions,
                              std::span<const std::uint32_t> indices,
                              std::span<const glm::vec3> normals, std::span<const glm::vec2> uvs) {
  MeshData mesh;
  mesh.vertices.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    mesh.vertices[i].position = positions[i];
    if (i < uvs.size()) mesh.vertices[i].uv = uvs[i];
    if (i < normals.size()) mesh.vertices[i].normal = normals[i];
  }
  mesh.indices.assign(indices.begin(), indices.end());
  // A normals array that is too short is dropped as a whole: 4 positions with 3 normals get all 4
  // recomputed from the faces.
  if (normals.size() < positions.size()) mesh.computeNormals();
  return mesh;
}

void MeshData::computeNormals() {
  std::vector<glm::vec3> sums(vertices.size(), glm::vec3(0.0f));
  // Testing i + 2 skips an incomplete last triangle; with 7 indices the loop handles two triangles
  // and ignores the seventh index.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const std::uint32_t a = indices[i];
    const std::uint32_t b = indices[i + 1];
    const std::uint32_t c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Unnormalised cross product: larger faces weigh more.
    const glm::vec3 face = glm::cross(vertices[b].position - vertices[a].position,
                                      vertices[c].position - vertices[a].position);
    sums[a] += face;
    sums[b] += face;
    sums[c] += face;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const float length = glm::length(sums[i]);
    // Vertices without a usable face have a zero sum, which can't be normalised, so they point up.
    vertices[i].normal = length > 0.0f ? sums[i] / length : glm::vec3(0.0f, 1.0f, 0.0f);
  }
}

BoundingSphere MeshData::bounds() const {
  if (vertices.empty()) return {};
  glm::vec3 low = vertices.front().position;
  glm::vec3 high = low;
  for (const Vertex& v : vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  // The centre is fixed first and the radius then grows to the farthest vertex. This can be
  // tighter than the box's half diagonal, since no vertex need sit in a box corner.
  BoundingSphere sphere{(low + high) * 0.5f, 0.0f};
  for (const Vertex& v : vertices)
    sphere.radius = std::max(sphere.radius, glm::length(v.position - sphere.center));
  return sphere;
}

bool MeshData::valid() const {
  if (indices.size() % 3 != 0) return false;
  return std::all_of(indices.begin(), indices.end(),
                     [&](std::uint32_t i) { return i < vertices.size(); });
}

}  // namespace platform

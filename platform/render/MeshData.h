#pragma once
// A mesh on the CPU side: vertices with normals and texture coordinates, and triangle indices.
// Winding: a triangle (a, b, c) faces where cross(b - a, c - a) points; with y up, +z forward and
// +x right that is clockwise as seen from the front.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// One mesh vertex.
struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

/// A sphere that holds a mesh, in the mesh's own space.
struct BoundingSphere {
  glm::vec3 center{0.0f};
  float radius = 0.0f;
};

/// Vertices and triangles (three indices each) of one mesh.
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  /// A mesh from plain arrays. Missing normals are computed from the faces; missing uvs are zero.
  static MeshData fromArrays(std::span<const glm::vec3> positions,
                             std::span<const std::uint32_t> indices,
                             std::span<const glm::vec3> normals = {},
                             std::span<const glm::vec2> uvs = {});

  /// Replaces every normal with the area-weighted average of the faces around the vertex.
  void computeNormals();
  /// A sphere around every vertex (centre of the bounding box).
  BoundingSphere bounds() const;
  /// Number of triangles.
  std::size_t triangleCount() const { return indices.size() / 3; }
  /// False when an index points past the vertices or the index count is not a multiple of 3.
  bool valid() const;
};

}  // namespace platform

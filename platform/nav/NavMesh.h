#pragma once
// A baked navigation mesh: Detour tiles of convex polygons over the walkable ground. Built by
// NavMeshBuilder or loaded from a cache file; shared read-only by the crowds that walk on it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

class dtNavMesh;
class dtNavMeshQuery;

namespace platform {

class NavMesh;

/// A navmesh, or the reason there is none.
struct NavMeshResult {
  std::shared_ptr<NavMesh> mesh;
  /// Empty on success; otherwise what went wrong and what to change.
  std::string error;

  /// True when there is a mesh.
  bool ok() const { return mesh != nullptr; }
};

/// Default search box (half extents, world units) for snapping points onto the mesh.
inline constexpr glm::vec3 kNavSnapHalfExtents{2.0f, 4.0f, 2.0f};

/// Detour navmesh plus the hash of what it was baked from.
class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// Hash of the geometry and bake settings (NavMeshBuilder::hash) this mesh was baked from.
  uint64_t sourceHash() const { return sourceHash_; }
  /// Lower corner of the baked area's bounding box (world units).
  glm::vec3 boundsMin() const { return boundsMin_; }
  /// Upper corner of the baked area's bounding box (world units).
  glm::vec3 boundsMax() const { return boundsMax_; }
  /// Number of tiles that hold polygons.
  int tileCount() const;
  /// Number of walkable polygons over all tiles.
  int polygonCount() const;

  /// The point on the mesh nearest to `point` within the box of `halfExtents`, or nothing.
  std::optional<glm::vec3> nearestPoint(const glm::vec3& point,
                                        const glm::vec3& halfExtents = kNavSnapHalfExtents) const;

  /// Writes the mesh to `path` (a cache file); returns an empty string or the error.
  std::string save(const std::string& path) const;
  /// Reads a mesh written by save(). A file baked from other input (hash differs from
  /// `expectedHash`) is refused, so a stale cache is never used; pass 0 to accept any.
  static NavMeshResult load(const std::string& path, uint64_t expectedHash);

  /// The Detour mesh, for the crowd and queries.
  const dtNavMesh* detour() const { return mesh_; }
  /// A query object over the mesh for reads that need no node pool (nearest polygon, heights).
  const dtNavMeshQuery* query() const { return query_; }

 private:
  friend class NavMeshBuilder;
  NavMesh(dtNavMesh* mesh, uint64_t sourceHash);
  static NavMeshResult wrap(dtNavMesh* mesh, uint64_t sourceHash);

  dtNavMesh* mesh_ = nullptr;        // owned
  dtNavMeshQuery* query_ = nullptr;  // owned
  uint64_t sourceHash_ = 0;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
};

}  // namespace platform

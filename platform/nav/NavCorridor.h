#pragma once
// An agent's corridor: the polygons from where it stands to its target, kept up to date as both
// move (the Detour path-corridor technique). Our own so the surface height under a walking agent
// is found from the detail triangle it stood on last, instead of scanning the polygon's triangles:
// on smooth ground polygons are large and hold hundreds of them.

#include <DetourNavMesh.h>

#include <vector>

#include <glm/vec3.hpp>

class dtNavMeshQuery;
class dtQueryFilter;

namespace platform {

/// Polygon path from an agent's position to its target on a navmesh.
class NavCorridor {
 public:
  /// Reserves room for `maxPath` polygons.
  explicit NavCorridor(int maxPath = 256);

  /// A corridor of just the polygon `ref` the agent stands on; the target is the position.
  void reset(dtPolyRef ref, const glm::vec3& position);
  /// Replaces the path (starting at the agent's polygon) and its target.
  void setPath(const glm::vec3& target, const dtPolyRef* polys, int count);
  /// Sets the target without changing the path (a point on the last polygon).
  void setTarget(const glm::vec3& target) { target_ = target; }

  /// Fills up to `maxCorners` straight-path corners ahead (corners closer than 1 cm are skipped);
  /// returns how many. The last one carries DT_STRAIGHTPATH_END when it is the target.
  int findCorners(float* verts, unsigned char* flags, dtPolyRef* polys, int maxCorners,
                  const dtNavMeshQuery& query) const;
  /// Moves the agent along the surface towards `position`, constrained to the mesh, and puts it
  /// on the surface. Returns false when the move could not be made (the agent stays).
  bool movePosition(const glm::vec3& position, const dtNavMeshQuery& query,
                    const dtQueryFilter& filter);
  /// Moves the target along the surface towards `target`; returns false when it could not move.
  bool moveTarget(const glm::vec3& target, const dtNavMeshQuery& query,
                  const dtQueryFilter& filter);

  /// Where the agent stands (on the surface).
  const glm::vec3& position() const { return position_; }
  /// Where the corridor ends.
  const glm::vec3& target() const { return target_; }
  /// The polygon the agent stands on, or 0 off the mesh.
  dtPolyRef firstPoly() const { return path_.empty() ? 0 : path_.front(); }
  /// The polygon of the target.
  dtPolyRef lastPoly() const { return path_.empty() ? 0 : path_.back(); }
  /// The polygons from the agent's to the target's.
  const dtPolyRef* path() const { return path_.data(); }
  /// Number of polygons in path().
  int pathCount() const { return static_cast<int>(path_.size()); }

 private:
  float surfaceHeight(const dtNavMesh& mesh, dtPolyRef ref, const glm::vec3& p, float fallback);

  glm::vec3 position_{0.0f};
  glm::vec3 target_{0.0f};
  std::vector<dtPolyRef> path_;
  int maxPath_;
  dtPolyRef heightPoly_ = 0;  // polygon and detail triangle the last height came from
  int heightTriangle_ = 0;
};

}  // namespace platform

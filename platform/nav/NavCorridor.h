#pragma once
// An agent's corridor: the polygons from where it stands to its target, kept up to date as both
// move (the Detour path-corridor technique). Our own so the surface height under a walking agent
// is found from the detail triangle it stood on last, instead of scanning the polygon's triangles:
// on smooth ground polygons are large and hold hundreds of them. Short paths (most of a battle's)
// live inside the corridor itself, so a crowd's corridors sit in one array without a heap block
// each.

#include <DetourNavMesh.h>

#include <vector>

#include <glm/vec3.hpp>

class dtNavMeshQuery;
class dtQueryFilter;

namespace platform {

/// Polygon path from an agent's position to its target on a navmesh.
class NavCorridor {
 public:
  /// A corridor that keeps at most `maxPath` polygons.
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
  /// on the surface. Returns false when the move could not be made (the agent stays). `query`
  /// is only used for its scratch nodes, so threads moving different corridors each pass their own.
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
  dtPolyRef firstPoly() const { return count_ == 0 ? 0 : path()[0]; }
  /// The polygon of the target.
  dtPolyRef lastPoly() const { return count_ == 0 ? 0 : path()[count_ - 1]; }
  /// The polygons from the agent's to the target's.
  const dtPolyRef* path() const { return onHeap_ ? heap_.data() : inline_; }
  /// Number of polygons in path().
  int pathCount() const { return count_; }

 private:
  /// Paths up to this many polygons need no heap block.
  static constexpr int kInlinePolys = 8;

  dtPolyRef* pathData() { return onHeap_ ? heap_.data() : inline_; }
  // Room for `count` polygons, keeping the current ones (pass keep = false when all are replaced).
  dtPolyRef* makeRoom(int count, bool keep);
  float surfaceHeight(const dtNavMesh& mesh, dtPolyRef ref, const glm::vec3& p, float fallback);

  glm::vec3 position_{0.0f};
  glm::vec3 target_{0.0f};
  int count_ = 0;
  int maxPath_;
  bool onHeap_ = false;  // the path is in heap_, not inline_
  dtPolyRef inline_[kInlinePolys]{};
  std::vector<dtPolyRef> heap_;
  dtPolyRef heightPoly_ = 0;  // polygon and detail triangle the last height came from
  int heightTriangle_ = 0;
};

}  // namespace platform

#include "platform/nav/NavCorridor.h"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>

namespace platform {

namespace {

constexpr float kMinCornerDistance = 0.01f;
constexpr int kMaxVisited = 16;

}  // namespace

NavCorridor::NavCorridor(int maxPath) : maxPath_(std::max(maxPath, 1)) {}

dtPolyRef* NavCorridor::makeRoom(int count, bool keep) {
  if (count <= kInlinePolys && (!onHeap_ || !keep)) {
    onHeap_ = false;
    return inline_;
  }
  if (!onHeap_) {
    // Moving out of the inline room: the heap block keeps what the corridor holds.
    heap_.assign(inline_, inline_ + (keep ? count_ : 0));
    onHeap_ = true;
  }
  if (static_cast<int>(heap_.size()) < count) heap_.resize(static_cast<size_t>(count));
  return heap_.data();
}

void NavCorridor::reset(dtPolyRef ref, const glm::vec3& position) {
  position_ = target_ = position;
  makeRoom(1, false)[0] = ref;
  count_ = 1;
  heightPoly_ = 0;
}

void NavCorridor::setPath(const glm::vec3& target, const dtPolyRef* polys, int count) {
  target_ = target;
  count_ = std::clamp(count, 0, maxPath_);
  std::copy_n(polys, count_, makeRoom(count_, false));
}

int NavCorridor::findCorners(float* verts, unsigned char* flags, dtPolyRef* polys, int maxCorners,
                             const dtNavMeshQuery& query) const {
  int count = 0;
  query.findStraightPath(&position_.x, &target_.x, path(), count_, verts, flags, polys, &count,
                         maxCorners);
  // The first corner is the agent's own position (or one it has all but reached): skip those.
  int skip = 0;
  while (skip < count && !(flags[skip] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
         dtVdist2DSqr(&verts[skip * 3], &position_.x) <= kMinCornerDistance * kMinCornerDistance) {
    ++skip;
  }
  if (skip > 0) {
    count -= skip;
    std::copy_n(verts + skip * 3, count * 3, verts);
    std::copy_n(flags + skip, count, flags);
    std::copy_n(polys + skip, count, polys);
  }
  return count;
}

float NavCorridor::surfaceHeight(const dtNavMesh& mesh, dtPolyRef ref, const glm::vec3& p,
                                 float fallback) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
  const dtPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
  auto vertex = [&](unsigned char i) {
    return i < poly->vertCount ? &tile->verts[poly->verts[i] * 3]
                               : &tile->detailVerts[(detail.vertBase + i - poly->vertCount) * 3];
  };
  auto heightOn = [&](int triangle, float& h) {
    const unsigned char* t = &tile->detailTris[(detail.triBase + triangle) * 4];
    return dtClosestHeightPointTriangle(&p.x, vertex(t[0]), vertex(t[1]), vertex(t[2]), h);
  };
  float h = fallback;
  // A walking agent mostly stays on the triangle it was on.
  if (heightPoly_ == ref && heightTriangle_ < detail.triCount && heightOn(heightTriangle_, h)) {
    return h;
  }
  for (int j = 0; j < detail.triCount; ++j) {
    if (heightOn(j, h)) {
      heightPoly_ = ref;
      heightTriangle_ = j;
      return h;
    }
  }
  return fallback;  // on a triangle edge, lost to rounding: keep the last height
}

bool NavCorridor::movePosition(const glm::vec3& position, const dtNavMeshQuery& query,
                               const dtQueryFilter& filter) {
  if (count_ == 0) return false;
  const dtNavMesh& mesh = *query.getAttachedNavMesh();
  const dtPolyRef start = pathData()[0];
  glm::vec3 result = position;
  // Most steps end on the polygon they start on. The surface move would then return the point
  // itself and leave the corridor as it is, so that case skips the search.
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  bool inside = false;
  if (dtVisfinite(&position.x) && dtVisfinite(&position_.x) &&
      dtStatusSucceed(mesh.getTileAndPolyByRef(start, &tile, &poly)) &&
      poly->getType() == DT_POLYTYPE_GROUND) {
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i)
      dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    inside = dtPointInPolygon(&position.x, verts, poly->vertCount);
  }
  if (!inside) {
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    if (dtStatusFailed(query.moveAlongSurface(start, &position_.x, &position.x, &filter, &result.x,
                                              visited, &visitedCount, kMaxVisited))) {
      return false;
    }
    // Merging may put up to all visited polygons in front of the path.
    const int room = std::min(maxPath_, count_ + visitedCount);
    count_ = dtMergeCorridorStartMoved(makeRoom(room, true), count_, room, visited, visitedCount);
  }
  result.y = surfaceHeight(mesh, pathData()[0], result, position_.y);
  position_ = result;
  return true;
}

bool NavCorridor::moveTarget(const glm::vec3& target, const dtNavMeshQuery& query,
                             const dtQueryFilter& filter) {
  if (count_ == 0) return false;
  glm::vec3 result(0.0f);
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  if (dtStatusFailed(query.moveAlongSurface(lastPoly(), &target_.x, &target.x, &filter, &result.x,
                                            visited, &visitedCount, kMaxVisited))) {
    return false;
  }
  // Merging may append up to all visited polygons.
  const int room = std::min(maxPath_, count_ + visitedCount);
  count_ = dtMergeCorridorEndMoved(makeRoom(room, true), count_, room, visited, visitedCount);
  target_ = result;
  return true;
}

}  // namespace platform

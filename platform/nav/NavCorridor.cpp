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

NavCorridor::NavCorridor(int maxPath) : maxPath_(std::max(maxPath, 1)) {
  path_.reserve(maxPath_);
}

void NavCorridor::reset(dtPolyRef ref, const glm::vec3& position) {
  position_ = target_ = position;
  path_.assign(1, ref);
  heightPoly_ = 0;
}

void NavCorridor::setPath(const glm::vec3& target, const dtPolyRef* polys, int count) {
  target_ = target;
  path_.assign(polys, polys + std::clamp(count, 0, maxPath_));
}

int NavCorridor::findCorners(float* verts, unsigned char* flags, dtPolyRef* polys, int maxCorners,
                             const dtNavMeshQuery& query) const {
  int count = 0;
  query.findStraightPath(&position_.x, &target_.x, path_.data(), pathCount(), verts, flags, polys,
                         &count, maxCorners);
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
  if (path_.empty()) return false;
  glm::vec3 result(0.0f);
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  if (dtStatusFailed(query.moveAlongSurface(path_[0], &position_.x, &position.x, &filter, &result.x,
                                            visited, &visitedCount, kMaxVisited))) {
    return false;
  }
  const int count =
      dtMergeCorridorStartMoved(path_.data(), pathCount(), maxPath_, visited, visitedCount);
  path_.resize(static_cast<size_t>(count));
  result.y = surfaceHeight(*query.getAttachedNavMesh(), path_[0], result, position_.y);
  position_ = result;
  return true;
}

bool NavCorridor::moveTarget(const glm::vec3& target, const dtNavMeshQuery& query,
                             const dtQueryFilter& filter) {
  if (path_.empty()) return false;
  glm::vec3 result(0.0f);
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  if (dtStatusFailed(query.moveAlongSurface(path_.back(), &target_.x, &target.x, &filter, &result.x,
                                            visited, &visitedCount, kMaxVisited))) {
    return false;
  }
  // The merge may grow the path: give it the room it is allowed.
  const int before = pathCount();
  path_.resize(static_cast<size_t>(maxPath_));
  const int count = dtMergeCorridorEndMoved(path_.data(), before, maxPath_, visited, visitedCount);
  path_.resize(static_cast<size_t>(count));
  target_ = result;
  return true;
}

}  // namespace platform

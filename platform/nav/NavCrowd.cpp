#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/jobs/JobSystem.h"
#include "platform/nav/NavAgentGrid.h"
#include "platform/nav/NavCorridor.h"
#include "platform/nav/NavMesh.h"

namespace platform {

namespace {

constexpr int kMaxNeighbours = 6;
constexpr int kMaxCorners = 4;
// Neighbour search radius in agent radii. In full quality agents look far enough ahead to avoid
// each other early; in crowds only the nearest matter and a small radius keeps the true nearest.
constexpr float kFullQueryRadii = 8.0f;
constexpr float kFastQueryRadii = 4.0f;
constexpr int kFullCollisionIterations = 4;
constexpr int kFastCollisionIterations = 2;
// Agents keep about half a radius of free space between their footprints when walking.
constexpr float kSeparationMarginRadii = 0.5f;
constexpr float kSeparationWeight = 1.5f;
// Overlaps are resolved a bit short of touching so pushes do not overshoot into oscillation.
constexpr float kCollisionResolveFactor = 0.7f;
// In crowds, agents sample avoidance velocities only when another is this close in time (s);
// footprints within this factor (squared) of touching count as in contact.
constexpr float kFastThreatHorizonSeconds = 1.0f;
constexpr float kContactSlack = 1.1f * 1.1f;
// Destination moves up to this base + this fraction of the agent's distance to it keep the path.
constexpr float kRetargetBase = 0.01f;
constexpr float kRetargetSlope = 0.05f;
// A destination that moved at most this far (world units) is reached by stretching the corridor,
// this many times before a search plans it afresh.
constexpr float kAdjustMaxDistance = 8.0f;
constexpr int kStretchesBeforeSearch = 8;
// Braking aims this far inside the stopping distance so the agent comes to rest within it; within
// a millimetre counts as there (the mesh heights of agent and target differ by float noise).
constexpr float kArrivalSlack = 0.02f;
constexpr float kArrivalTolerance = 0.001f;
constexpr int kSearchNodePool = 4096;
constexpr int kQueryNodePool = 512;
// Agents per chunk of the per-agent loops on the job system's threads: a few microseconds of work,
// so handing chunks out costs little next to it.
// Full-quality steering costs about ten times more per agent, so its chunks are smaller.
constexpr size_t kAgentsPerChunk = 128;
constexpr size_t kFullQualityAgentsPerChunk = 16;

float lengthXZ(const glm::vec3& v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}
float distXZ(const glm::vec3& a, const glm::vec3& b) {
  return lengthXZ(a - b);
}
float distSqXZ(const glm::vec3& a, const glm::vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

dtObstacleAvoidanceParams avoidanceParams(bool full) {
  dtObstacleAvoidanceParams p{};
  p.velBias = 0.4f;
  p.weightDesVel = 2.0f;
  p.weightCurVel = 0.75f;
  p.weightSide = 0.75f;
  p.weightToi = 2.5f;
  p.horizTime = 2.5f;
  p.gridSize = 33;
  // Samples per agent: (1 + divs × rings) × depth.
  p.adaptiveDivs = full ? 7 : 5;
  p.adaptiveRings = full ? 2 : 1;
  p.adaptiveDepth = full ? 3 : 2;
  return p;
}

// Fields other agents read in the neighbour loops come first, so one cache line serves them.
struct alignas(64) Agent {
  glm::vec3 pos{0.0f};
  glm::vec3 vel{0.0f};   // actual horizontal velocity
  glm::vec3 dvel{0.0f};  // wanted velocity from the path, before avoidance
  glm::vec3 npos{0.0f};  // position being integrated this update
  NavAgentParams params;

  glm::vec3 nvel{0.0f};      // wanted velocity after avoidance
  glm::vec3 disp{0.0f};      // collision push of one iteration
  glm::vec3 avoidVel{0.0f};  // last sampled avoidance velocity (large crowds)
  float desiredSpeed = 0.0f;
  float remaining = std::numeric_limits<float>::infinity();
  int neighbourCount = 0;
  uint32_t neighbours[kMaxNeighbours];

  uint32_t generation = 0;
  bool alive = false;
  bool enabled = true;
  bool active = false;  // alive, enabled and on the mesh: it moves and others meet it
  bool neighboursStale = true;
  bool avoidedLastUpdate = false;
  bool onMesh = false;
  bool stopped = false;
  bool hasDestination = false;
  bool destinationDirty = false;  // setDestination was called since the last update
  bool searchQueued = false;      // waiting for (or in) a path search
  bool cornersDirty = true;
  int stretches = 0;  // target moves absorbed by stretching the corridor since it was planned
  NavPathStatus status = NavPathStatus::None;

  glm::vec3 requested{0.0f};  // destination as last given
  glm::vec3 applied{0.0f};    // destination the corridor was last aimed at (as given)
  dtPolyRef targetRef = 0;    // `applied` snapped onto the mesh
  glm::vec3 targetPos{0.0f};

  // Straight-path corners of the corridor, kept while the agent stays near where they were found.
  int cornerCount = 0;
  bool cornersReachEnd = false;
  glm::vec3 corners[kMaxCorners];
  float cornersTail = 0.0f;  // path length from the first corner on (only when they reach the end)
  glm::vec3 cornersFrom{0.0f};
  float cornersValidFor = 0.0f;  // distance the agent may move before they are found again
};

// A destination given since the last update already counts as being planned.
NavPathStatus reportedStatus(const Agent& a) {
  if (a.hasDestination && a.destinationDirty && a.status == NavPathStatus::None) {
    return NavPathStatus::Pending;
  }
  return a.status;
}

struct Search {
  bool active = false;
  uint32_t agent = 0;
  uint32_t generation = 0;
  dtPolyRef endRef = 0;
  glm::vec3 endPos{0.0f};
};

struct QueuedSearch {
  uint32_t agent;
  uint32_t generation;
};

// Detour's queries keep scratch nodes and obstacles: each thread of the per-agent loops has its
// own.
struct Scratch {
  dtNavMeshQuery* query = nullptr;
  dtObstacleAvoidanceQuery* avoidance = nullptr;
};

}  // namespace

struct NavCrowd::Impl {
  std::shared_ptr<const NavMesh> mesh;
  NavCrowdSettings settings;
  dtNavMeshQuery* query = nullptr;        // destinations, snaps and the caller's thread's moves
  dtNavMeshQuery* searchQuery = nullptr;  // the one sliced path search in flight
  dtObstacleAvoidanceQuery* avoidance = nullptr;
  std::vector<Scratch> scratch;  // per job-system slot; slot 0 (the caller) uses the two above
  dtQueryFilter filter;
  dtObstacleAvoidanceParams fullParams = avoidanceParams(true);
  dtObstacleAvoidanceParams fastParams = avoidanceParams(false);

  std::vector<Agent> agents;
  std::vector<NavCorridor> corridors;  // parallel to agents
  // Walls near each agent, for full-quality steering only: made for every slot the first time
  // an update steers in full quality, so large crowds never hold them.
  std::deque<dtLocalBoundary> boundaries;
  std::vector<uint32_t> freeSlots;
  int liveCount = 0;
  std::vector<uint32_t> active;  // enabled agents on the mesh, ascending
  bool activeDirty = true;

  std::deque<QueuedSearch> searchQueue;
  Search search;
  std::vector<dtPolyRef> pathBuffer;
  NavAgentGrid grid;
  float gridCell = 0.0f;
  uint32_t updateCount = 0;
  size_t agentsPerChunk = kAgentsPerChunk;  // of the per-agent passes on the job system
  bool lastUpdateFull = true;

  Impl(std::shared_ptr<const NavMesh> m, const NavCrowdSettings& s)
      : mesh(std::move(m)), settings(s) {
    assert(mesh && "NavCrowd needs a navmesh");
    settings.maxPathPolygons = std::max(settings.maxPathPolygons, 8);
    query = dtAllocNavMeshQuery();
    searchQuery = dtAllocNavMeshQuery();
    avoidance = dtAllocObstacleAvoidanceQuery();
    bool ready = query && searchQuery && avoidance &&
                 dtStatusSucceed(query->init(mesh->detour(), kQueryNodePool)) &&
                 dtStatusSucceed(searchQuery->init(mesh->detour(), kSearchNodePool)) &&
                 avoidance->init(kMaxNeighbours, 8);
    scratch.resize(settings.jobs ? static_cast<size_t>(settings.jobs->slotCount()) : 1);
    scratch[0] = {query, avoidance};
    for (size_t s = 1; s < scratch.size(); ++s) {
      scratch[s] = {dtAllocNavMeshQuery(), dtAllocObstacleAvoidanceQuery()};
      ready = ready && scratch[s].query && scratch[s].avoidance &&
              dtStatusSucceed(scratch[s].query->init(mesh->detour(), kQueryNodePool)) &&
              scratch[s].avoidance->init(kMaxNeighbours, 8);
    }
    assert(ready && "out of memory creating the crowd's queries");
    (void)ready;
    pathBuffer.resize(static_cast<size_t>(settings.maxPathPolygons));
  }

  ~Impl() {
    for (size_t s = 1; s < scratch.size(); ++s) {
      dtFreeObstacleAvoidanceQuery(scratch[s].avoidance);
      dtFreeNavMeshQuery(scratch[s].query);
    }
    dtFreeObstacleAvoidanceQuery(avoidance);
    dtFreeNavMeshQuery(searchQuery);
    dtFreeNavMeshQuery(query);
  }

  Agent* find(NavAgentHandle h) {
    if (h.generation == 0 || h.index >= agents.size()) return nullptr;
    Agent& a = agents[h.index];
    return a.alive && a.generation == h.generation ? &a : nullptr;
  }
  const Agent* find(NavAgentHandle h) const { return const_cast<Impl*>(this)->find(h); }

  bool snap(const glm::vec3& p, dtPolyRef& ref, glm::vec3& out) const {
    ref = 0;
    return dtStatusSucceed(
               query->findNearestPoly(&p.x, &settings.snapHalfExtents.x, &filter, &ref, &out.x)) &&
           ref != 0;
  }

  void place(uint32_t index, const glm::vec3& p) {
    cancelSearch(index);
    Agent& a = agents[index];
    dtPolyRef ref = 0;
    glm::vec3 snapped = p;
    a.onMesh = snap(p, ref, snapped);
    a.pos = a.onMesh ? snapped : p;
    a.npos = a.pos;
    a.vel = a.dvel = a.nvel = glm::vec3(0.0f);
    corridors[index].reset(ref, a.pos);
    if (index < boundaries.size()) boundaries[index].reset();
    a.status = NavPathStatus::None;
    a.cornerCount = 0;
    a.cornersDirty = true;
    a.neighboursStale = true;
    a.remaining = std::numeric_limits<float>::infinity();
    // The corridor is gone, so a destination has to be planned again from here.
    a.destinationDirty = a.hasDestination;
    activeDirty = true;
  }

  void cancelSearch(uint32_t index) {
    agents[index].searchQueued = false;
    if (search.active && search.agent == index) search.active = false;
  }

  void refreshActive() {
    if (!activeDirty) return;
    active.clear();
    for (uint32_t i = 0; i < agents.size(); ++i) {
      Agent& a = agents[i];
      a.active = a.alive && a.enabled && a.onMesh;
      if (a.active) active.push_back(i);
    }
    activeDirty = false;
    // Neighbour lists outlive an update in large crowds: drop agents that left.
    for (uint32_t i : active) {
      Agent& a = agents[i];
      int kept = 0;
      for (int k = 0; k < a.neighbourCount; ++k) {
        if (agents[a.neighbours[k]].active) a.neighbours[kept++] = a.neighbours[k];
      }
      a.neighbourCount = kept;
    }
  }

  // --- destinations and paths ---------------------------------------------------------------

  void applyDestination(uint32_t index) {
    Agent& a = agents[index];
    a.destinationDirty = false;
    const glm::vec3 d = a.requested;
    if (a.status != NavPathStatus::None) {
      // Chasers re-set their destination every step; small moves are not worth a new path.
      const float distance = distXZ(d, a.pos);
      const float tolerance =
          kRetargetBase + kRetargetSlope * std::max(0.0f, distance - a.params.stoppingDistance);
      if (distSqXZ(d, a.applied) <= tolerance * tolerance) return;
    }
    dtPolyRef ref = 0;
    glm::vec3 snapped(0.0f);
    // No mesh near the destination: keep the current path, as if the call had not happened.
    if (!snap(d, ref, snapped)) return;
    a.applied = d;
    a.targetRef = ref;
    a.targetPos = snapped;
    retarget(index);
  }

  // Makes the corridor lead to the agent's snapped target: a straight ray when nothing is in the
  // way, else the current corridor stretched to the new target, else (or now and then, as stretched
  // corridors follow the target's trail) a path search, walking straight as far as possible until
  // it is done.
  void retarget(uint32_t index) {
    Agent& a = agents[index];
    NavCorridor& corridor = corridors[index];
    a.cornersDirty = true;

    dtRaycastHit hit{};
    hit.path = pathBuffer.data();
    hit.maxPath = settings.maxPathPolygons;
    const dtStatus status =
        query->raycast(corridor.firstPoly(), &a.pos.x, &a.targetPos.x, &filter, 0, &hit);
    const bool traced = dtStatusSucceed(status) && hit.pathCount > 0;
    if (traced && hit.t == FLT_MAX && !dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
      corridor.setPath(a.targetPos, pathBuffer.data(), hit.pathCount);
      a.status = NavPathStatus::Complete;
      a.stretches = 0;
      return;
    }

    if (a.status == NavPathStatus::Complete && corridor.pathCount() > 0 &&
        distXZ(corridor.target(), a.targetPos) <= kAdjustMaxDistance &&
        corridor.moveTarget(a.targetPos, *query, filter)) {
      if (distSqXZ(corridor.target(), a.targetPos) < 1e-6f) {
        corridor.setTarget(a.targetPos);
        if (++a.stretches >= kStretchesBeforeSearch) queueSearch(index);
        return;
      }
    }

    if (traced) {
      const float t = hit.t == FLT_MAX ? 1.0f : std::clamp(hit.t, 0.0f, 1.0f);
      const glm::vec3 along = a.pos + (a.targetPos - a.pos) * t;
      glm::vec3 stop = along;
      query->closestPointOnPoly(pathBuffer[static_cast<size_t>(hit.pathCount - 1)], &along.x,
                                &stop.x, nullptr);
      corridor.setPath(stop, pathBuffer.data(), hit.pathCount);
    }
    a.status = NavPathStatus::Pending;
    queueSearch(index);
  }

  void queueSearch(uint32_t index) {
    Agent& a = agents[index];
    if (a.searchQueued) return;
    a.searchQueued = true;
    searchQueue.push_back({index, a.generation});
  }

  bool startNextSearch() {
    while (!searchQueue.empty()) {
      const QueuedSearch next = searchQueue.front();
      searchQueue.pop_front();
      Agent& a = agents[next.agent];
      if (!a.alive || a.generation != next.generation || !a.searchQueued || !a.hasDestination) {
        continue;
      }
      const NavCorridor& corridor = corridors[next.agent];
      search = {true, next.agent, next.generation, a.targetRef, a.targetPos};
      const dtStatus status = searchQuery->initSlicedFindPath(corridor.firstPoly(), a.targetRef,
                                                              &a.pos.x, &a.targetPos.x, &filter, 0);
      if (dtStatusFailed(status)) {
        // Nothing to search from (agent off its polygon): keep the straight partial corridor.
        search.active = false;
        a.searchQueued = false;
        a.status = NavPathStatus::Partial;
        continue;
      }
      return true;
    }
    return false;
  }

  void runSearches() {
    int budget = settings.pathSearchNodesPerUpdate;
    while (budget > 0) {
      if (!search.active && !startNextSearch()) return;
      int done = 0;
      dtStatus status = searchQuery->updateSlicedFindPath(budget, &done);
      budget -= std::max(done, 1);
      if (dtStatusInProgress(status)) return;
      int count = 0;
      if (dtStatusSucceed(status)) {
        status = searchQuery->finalizeSlicedFindPath(pathBuffer.data(), &count,
                                                     settings.maxPathPolygons);
      }
      search.active = false;
      Agent& a = agents[search.agent];
      if (!a.alive || a.generation != search.generation || !a.searchQueued) continue;
      a.searchQueued = false;
      finishSearch(search.agent, dtStatusSucceed(status) ? count : 0,
                   dtStatusDetail(status, DT_PARTIAL_RESULT));
    }
  }

  void finishSearch(uint32_t index, int count, bool partial) {
    Agent& a = agents[index];
    NavCorridor& corridor = corridors[index];
    if (count == 0) {
      a.status = NavPathStatus::Partial;  // keep walking the straight corridor
      return;
    }
    // The agent walked on while the search ran; start the path at its current polygon.
    const dtPolyRef current = corridor.firstPoly();
    const auto begin = pathBuffer.begin();
    const auto found = std::find(begin, begin + count, current);
    if (found == begin + count) {
      a.searchQueued = true;
      searchQueue.push_front({index, a.generation});
      return;
    }
    const int skip = static_cast<int>(found - begin);
    const bool reached = !partial && pathBuffer[static_cast<size_t>(count - 1)] == search.endRef;
    glm::vec3 end = search.endPos;
    if (!reached) {
      query->closestPointOnPoly(pathBuffer[static_cast<size_t>(count - 1)], &search.endPos.x,
                                &end.x, nullptr);
    }
    corridor.setPath(end, pathBuffer.data() + skip, count - skip);
    a.status = reached ? NavPathStatus::Complete : NavPathStatus::Partial;
    a.stretches = 0;
    a.cornersDirty = true;
    // The destination moved on while the search ran.
    if (a.targetRef != search.endRef || distSqXZ(a.targetPos, search.endPos) > 1e-6f) {
      retarget(index);
    }
  }

  // --- steering ------------------------------------------------------------------------------

  void buildGrid() {
    float maxRadius = 0.0f;
    for (uint32_t i : active)
      maxRadius = std::max(maxRadius, agents[i].params.radius);
    const bool full = static_cast<int>(active.size()) <= settings.fullQualityMaxAgents;
    const glm::vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
    // Cells of one query range; never so small that clearing the table costs more than the agents.
    constexpr float kMaxCellsPerSide = 256.0f;
    const float extent = std::max(hi.x - lo.x, hi.z - lo.z);
    const float cell = std::max(
        {maxRadius * (full ? kFullQueryRadii : kFastQueryRadii), extent / kMaxCellsPerSide, 0.1f});
    if (cell != gridCell) {
      grid.reset(lo.x, lo.z, hi.x, hi.z, cell);
      gridCell = cell;
    }
    grid.beginBuild();
    for (uint32_t i : active) {
      const Agent& a = agents[i];
      grid.add(i, a.pos.x, a.pos.y, a.pos.z, a.params.height * 0.5f);
    }
    grid.endBuild();
  }

  void findNeighbours(uint32_t index, float queryRadii) {
    Agent& a = agents[index];
    const float range = a.params.radius * queryRadii;
    const float rangeSq = range * range;
    const float x = a.pos.x, y = a.pos.y, z = a.pos.z, halfHeight = a.params.height * 0.5f;
    float best[kMaxNeighbours];
    int count = 0;
    float limit = rangeSq;  // the range, then the farthest of the nearest kept so far
    grid.forEachNear(x, z, range, [&](const NavAgentGrid::Entry& e) {
      const float dx = e.x - x, dz = e.z - z;
      const float d = dx * dx + dz * dz;
      if (d > limit || e.agent == index) return;
      if (std::fabs(e.y - y) >= halfHeight + e.halfHeight) return;
      // Keep the nearest few, ties by agent index (cells are visited in a fixed order anyway).
      int slot = count;
      while (slot > 0 &&
             (best[slot - 1] > d || (best[slot - 1] == d && a.neighbours[slot - 1] > e.agent))) {
        --slot;
      }
      if (slot >= kMaxNeighbours) return;
      const int last = std::min(count, kMaxNeighbours - 1);
      for (int k = last; k > slot; --k) {
        best[k] = best[k - 1];
        a.neighbours[k] = a.neighbours[k - 1];
      }
      best[slot] = d;
      a.neighbours[slot] = e.agent;
      count = std::min(count + 1, kMaxNeighbours);
      if (count == kMaxNeighbours) limit = best[kMaxNeighbours - 1];
    });
    a.neighbourCount = count;
  }

  void updateCorners(uint32_t index, const dtNavMeshQuery& q) {
    Agent& a = agents[index];
    const bool nearTurn = a.cornerCount > 0 && !a.cornersReachEnd &&
                          distSqXZ(a.pos, a.corners[0]) < a.params.radius * a.params.radius * 4.0f;
    if (!a.cornersDirty && !nearTurn &&
        distSqXZ(a.pos, a.cornersFrom) <= a.cornersValidFor * a.cornersValidFor) {
      return;
    }
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    const NavCorridor& corridor = corridors[index];
    const int n = corridor.findCorners(verts, flags, polys, kMaxCorners, q);
    a.cornerCount = n;
    a.cornersReachEnd = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    for (int k = 0; k < n; ++k)
      a.corners[k] = glm::vec3(verts[k * 3], verts[k * 3 + 1], verts[k * 3 + 2]);
    // The end corner lies on the polygon outline; the corridor target has the surface height.
    if (n > 0 && a.cornersReachEnd) a.corners[n - 1] = corridor.target();
    a.cornersTail = 0.0f;
    for (int k = 1; k < n; ++k) {
      a.cornersTail += k == n - 1 ? glm::distance(a.corners[k - 1], a.corners[k])
                                  : distXZ(a.corners[k - 1], a.corners[k]);
    }
    a.cornersFrom = a.pos;
    // A far corner stays the same corner for a while; near ones are found again soon.
    const float toFirst = n > 0 ? distXZ(a.pos, a.corners[0]) : 0.0f;
    a.cornersValidFor = std::clamp(toFirst * 0.25f, 0.25f, 4.0f);
    a.cornersDirty = false;
  }

  void steer(uint32_t index, const dtNavMeshQuery& q) {
    Agent& a = agents[index];
    a.dvel = glm::vec3(0.0f);
    a.desiredSpeed = 0.0f;
    if (!a.hasDestination || a.status == NavPathStatus::None) {
      a.remaining = std::numeric_limits<float>::infinity();
      return;
    }
    updateCorners(index, q);
    // Distance to the end of the corridor, then to the destination as given (which may have drifted
    // from the corridor end by less than the re-plan tolerance, or be out of reach).
    float toEnd = std::numeric_limits<float>::infinity();
    if (a.cornersReachEnd) {
      if (a.cornerCount == 0) {
        toEnd = 0.0f;
      } else if (a.cornerCount == 1) {
        toEnd = glm::distance(a.pos, a.corners[0]);
      } else {
        toEnd = distXZ(a.pos, a.corners[0]) + a.cornersTail;
      }
    }
    const float lag = distXZ(a.requested, corridors[index].target());
    a.remaining = toEnd + lag;
    if (a.stopped || a.remaining <= a.params.stoppingDistance + kArrivalTolerance ||
        a.cornerCount == 0) {
      return;
    }

    glm::vec3 dir = a.corners[0] - a.pos;
    dir.y = 0.0f;
    const float len = lengthXZ(dir);
    if (len < 1e-4f) return;
    // Brake at the agent's acceleration to halt at the stopping distance, and never run past the
    // end of the corridor.
    const float accel = std::max(a.params.acceleration, 0.01f);
    const float toStop = std::max(0.0f, a.remaining - a.params.stoppingDistance + kArrivalSlack);
    float speed = std::min(a.params.speed, std::sqrt(2.0f * accel * toStop));
    if (std::isfinite(toEnd)) speed = std::min(speed, std::sqrt(2.0f * accel * toEnd));
    a.desiredSpeed = speed;
    a.dvel = dir * (speed / len);
  }

  void separate(uint32_t index) {
    Agent& a = agents[index];
    if (a.desiredSpeed <= 0.0f) return;
    glm::vec3 push(0.0f);
    for (int k = 0; k < a.neighbourCount; ++k) {
      const Agent& b = agents[a.neighbours[k]];
      const float range = a.params.radius * (1.0f + kSeparationMarginRadii) + b.params.radius;
      glm::vec3 diff = a.pos - b.pos;
      diff.y = 0.0f;
      const float d = lengthXZ(diff);
      if (d >= range || d < 1e-4f) continue;
      push += diff * ((1.0f - d / range) / d);
    }
    a.dvel += push * (a.desiredSpeed * kSeparationWeight);
    const float speed = lengthXZ(a.dvel);
    if (speed > a.desiredSpeed) a.dvel *= a.desiredSpeed / speed;
  }

  // Large-crowd steering. Agents already touching slide along each other (the part of the wanted
  // velocity that presses into a neighbour is dropped), so a blocked agent stands instead of
  // churning; velocity sampling only runs when another agent comes at this one and would touch it
  // within the horizon.
  bool slideAndCheckThreat(Agent& a) const {
    bool threat = false;
    for (int k = 0; k < a.neighbourCount; ++k) {
      const Agent& b = agents[a.neighbours[k]];
      const float rx = b.pos.x - a.pos.x, rz = b.pos.z - a.pos.z;
      const float reach = a.params.radius + b.params.radius;
      const float distSq = rx * rx + rz * rz;
      if (distSq <= reach * reach * kContactSlack) {
        const float dist = std::sqrt(distSq);
        if (dist < 1e-4f) continue;
        const float into = (a.nvel.x * rx + a.nvel.z * rz) / dist;
        if (into > 0.0f) {
          a.nvel.x -= rx / dist * into;
          a.nvel.z -= rz / dist * into;
        }
        continue;
      }
      if (threat) continue;
      const float vx = a.nvel.x - b.vel.x, vz = a.nvel.z - b.vel.z;
      const float closing = rx * vx + rz * vz;
      if (closing <= 0.0f) continue;  // moving apart
      // Earliest time the footprints touch on the current course.
      const float gapSq = distSq - reach * reach;
      const float vv = vx * vx + vz * vz;
      const float disc = closing * closing - vv * gapSq;
      if (disc < 0.0f) continue;  // passes by
      threat = (closing - std::sqrt(disc)) / vv < kFastThreatHorizonSeconds;
    }
    return threat;
  }

  void avoid(uint32_t index, bool full, const Scratch& own) {
    dtObstacleAvoidanceQuery* sampler = own.avoidance;
    Agent& a = agents[index];
    a.nvel = a.dvel;
    if (a.desiredSpeed <= 0.0f) return;
    if (!full) {
      if (!slideAndCheckThreat(a)) {
        a.avoidedLastUpdate = false;
        return;
      }
      // In crowds an agent samples every other update and keeps its choice in between.
      if (a.avoidedLastUpdate && ((updateCount + index) & 1) != 0) {
        a.nvel = a.avoidVel;
        a.avoidedLastUpdate = false;
        return;
      }
    }
    sampler->reset();
    for (int k = 0; k < a.neighbourCount; ++k) {
      const Agent& b = agents[a.neighbours[k]];
      sampler->addCircle(&b.pos.x, b.params.radius, &b.vel.x, &b.dvel.x);
    }
    if (full) {
      dtLocalBoundary& boundary = boundaries[index];
      const float range = a.params.radius * kFullQueryRadii;
      const float* c = boundary.getCenter();
      const float dx = c[0] - a.pos.x, dz = c[2] - a.pos.z;
      if (dx * dx + dz * dz > range * range * 0.0625f) {
        boundary.update(corridors[index].firstPoly(), &a.pos.x, range, own.query, &filter);
      }
      for (int s = 0; s < boundary.getSegmentCount(); ++s) {
        const float* seg = boundary.getSegment(s);
        // Only walls the agent faces; it cannot walk into one from behind.
        if (dtTriArea2D(&a.pos.x, seg, seg + 3) < 0.0f) continue;
        sampler->addSegment(seg, seg + 3);
      }
    }
    if (sampler->getObstacleCircleCount() == 0 && sampler->getObstacleSegmentCount() == 0) {
      return;
    }
    const glm::vec3 wanted = a.nvel;
    sampler->sampleVelocityAdaptive(&a.pos.x, a.params.radius, a.desiredSpeed, &a.vel.x, &wanted.x,
                                    &a.nvel.x, full ? &fullParams : &fastParams);
    a.avoidVel = a.nvel;
    a.avoidedLastUpdate = true;
  }

  void integrate(uint32_t index, float dt) {
    Agent& a = agents[index];
    glm::vec3 dv = a.nvel - a.vel;
    dv.y = 0.0f;
    const float maxDelta = std::max(a.params.acceleration, 0.0f) * dt;
    const float len = lengthXZ(dv);
    if (len > maxDelta) dv *= maxDelta / len;
    a.vel += dv;
    a.vel.y = 0.0f;
    if (lengthXZ(a.vel) < 1e-4f) a.vel = glm::vec3(0.0f);
    a.npos = a.pos + a.vel * dt;
  }

  void resolveCollisions(int iterations) {
    for (int it = 0; it < iterations; ++it) {
      forEachActive([&](uint32_t i, int) {
        Agent& a = agents[i];
        a.disp = glm::vec3(0.0f);
        int contacts = 0;
        for (int k = 0; k < a.neighbourCount; ++k) {
          const uint32_t j = a.neighbours[k];
          const Agent& b = agents[j];
          glm::vec3 diff = a.npos - b.npos;
          diff.y = 0.0f;
          const float reach = a.params.radius + b.params.radius;
          const float dSq = diff.x * diff.x + diff.z * diff.z;
          if (dSq > reach * reach) continue;
          const float d = std::sqrt(dSq);
          float push = (reach - d) * 0.5f * kCollisionResolveFactor;
          if (d < 1e-4f) {
            // Same spot: split along a direction fixed by the pair, opposite for the two.
            const float angle = static_cast<float>(std::min(i, j)) * 2.3999632f;
            diff = glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * (i < j ? 1.0f : -1.0f);
          } else {
            push /= d;
          }
          a.disp += diff * push;
          ++contacts;
        }
        if (contacts > 0) a.disp *= 1.0f / static_cast<float>(contacts);
      });
      forEachActive([&](uint32_t i, int) { agents[i].npos += agents[i].disp; });
    }
  }

  // Calls f(agent index, job slot) for every active agent: on the job system's threads when the
  // crowd has one, else in order on this thread. f may change only the agent it is given (and
  // its corridor and boundary) and use only its slot's scratch.
  template <class F>
  void forEachActive(F&& f) {
    if (!settings.jobs) {
      for (uint32_t i : active)
        f(i, 0);
      return;
    }
    settings.jobs->parallelFor(active.size(), agentsPerChunk,
                               [&](size_t begin, size_t end, int slot) {
                                 for (size_t k = begin; k < end; ++k)
                                   f(active[k], slot);
                               });
  }

  void moveOnMesh(uint32_t index, float dt, const dtNavMeshQuery& q) {
    Agent& a = agents[index];
    if (distSqXZ(a.npos, a.pos) < 1e-12f) return;
    NavCorridor& corridor = corridors[index];
    if (corridor.movePosition(a.npos, q, filter)) {
      const glm::vec3 moved = corridor.position();
      // The velocity is what the agent really did: pressing into a crowd or a wall does not build
      // up speed into it, so a blocked agent accelerates again gently instead of ploughing in.
      glm::vec3 actual = (moved - a.pos) / dt;
      actual.y = 0.0f;
      const float len = lengthXZ(actual);
      const float cap = std::max(a.params.speed, lengthXZ(a.vel));
      a.vel = len > cap ? actual * (cap / len) : actual;
      a.pos = moved;
    }
  }

  void update(float dt) {
    dt = std::min(dt, settings.maxStepSeconds);
    if (!(dt > 0.0f)) return;
    refreshActive();
    if (active.empty()) return;
    ++updateCount;
    const bool full = static_cast<int>(active.size()) <= settings.fullQualityMaxAgents;
    if (full && boundaries.size() < agents.size()) boundaries.resize(agents.size());
    // The workers slept through the rest of the frame: wake them while destinations and the grid
    // are done here, so they are ready for the first pass.
    agentsPerChunk = full ? kFullQualityAgentsPerChunk : kAgentsPerChunk;
    if (settings.jobs && active.size() > agentsPerChunk) settings.jobs->wakeWorkers();

    for (uint32_t i : active) {
      if (agents[i].destinationDirty) applyDestination(i);
    }
    runSearches();

    buildGrid();
    const float queryRadii = full ? kFullQueryRadii : kFastQueryRadii;
    // In large crowds each agent looks for its neighbours every other update (they move a few
    // centimetres in between); a moved or new agent looks at once.
    const bool everyone = full || full != lastUpdateFull;
    lastUpdateFull = full;
    forEachActive([&](uint32_t i, int) {
      Agent& a = agents[i];
      if (everyone || a.neighboursStale || ((updateCount + i) & 1) == 0) {
        findNeighbours(i, queryRadii);
        a.neighboursStale = false;
      }
    });
    // Each pass reads of the other agents only what no agent changes in that pass.
    forEachActive([&](uint32_t i, int slot) {
      steer(i, *scratch[static_cast<size_t>(slot)].query);
      separate(i);
    });
    forEachActive(
        [&](uint32_t i, int slot) { avoid(i, full, scratch[static_cast<size_t>(slot)]); });
    // Apart from avoidance, which reads the velocities this changes.
    forEachActive([&](uint32_t i, int) { integrate(i, dt); });
    resolveCollisions(full ? kFullCollisionIterations : kFastCollisionIterations);
    forEachActive([&](uint32_t i, int slot) {
      moveOnMesh(i, dt, *scratch[static_cast<size_t>(slot)].query);
    });
  }
};

NavCrowd::NavCrowd(std::shared_ptr<const NavMesh> mesh, const NavCrowdSettings& settings)
    : impl_(std::make_unique<Impl>(std::move(mesh), settings)) {}

NavCrowd::~NavCrowd() = default;

NavAgentHandle NavCrowd::addAgent(const glm::vec3& position, const NavAgentParams& params) {
  Impl& m = *impl_;
  uint32_t index;
  if (!m.freeSlots.empty()) {
    index = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(m.agents.size());
    m.agents.emplace_back();
    m.corridors.emplace_back(m.settings.maxPathPolygons);
  }
  Agent& a = m.agents[index];
  const uint32_t generation = a.generation + 1 == 0 ? 1 : a.generation + 1;
  a = Agent{};
  a.generation = generation;
  a.alive = true;
  a.params = params;
  m.place(index, position);
  ++m.liveCount;
  return {index, generation};
}

void NavCrowd::removeAgent(NavAgentHandle h) {
  Impl& m = *impl_;
  Agent* a = m.find(h);
  if (!a) return;
  m.cancelSearch(h.index);
  a->alive = false;
  m.freeSlots.push_back(h.index);
  --m.liveCount;
  m.activeDirty = true;
}

bool NavCrowd::isValid(NavAgentHandle h) const {
  return impl_->find(h) != nullptr;
}

int NavCrowd::agentCount() const {
  return impl_->liveCount;
}

void NavCrowd::setEnabled(NavAgentHandle h, bool enabled) {
  if (Agent* a = impl_->find(h); a && a->enabled != enabled) {
    a->enabled = enabled;
    a->vel = glm::vec3(0.0f);
    a->neighboursStale = true;
    impl_->activeDirty = true;
  }
}

bool NavCrowd::isEnabled(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  return a && a->enabled;
}

bool NavCrowd::warp(NavAgentHandle h, const glm::vec3& position) {
  if (!impl_->find(h)) return false;
  impl_->place(h.index, position);
  return impl_->agents[h.index].onMesh;
}

void NavCrowd::setDestination(NavAgentHandle h, const glm::vec3& destination) {
  if (Agent* a = impl_->find(h)) {
    a->requested = destination;
    a->hasDestination = true;
    a->destinationDirty = true;
  }
}

void NavCrowd::resetPath(NavAgentHandle h) {
  Impl& m = *impl_;
  Agent* a = m.find(h);
  if (!a) return;
  m.cancelSearch(h.index);
  a->hasDestination = false;
  a->destinationDirty = false;
  a->status = NavPathStatus::None;
  a->cornerCount = 0;
  a->remaining = std::numeric_limits<float>::infinity();
  NavCorridor& corridor = m.corridors[h.index];
  corridor.reset(corridor.firstPoly(), a->pos);
}

std::optional<glm::vec3> NavCrowd::destination(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  if (!a || !a->hasDestination) return std::nullopt;
  return a->requested;
}

NavPathStatus NavCrowd::pathStatus(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  return a ? reportedStatus(*a) : NavPathStatus::None;
}

std::optional<float> NavCrowd::remainingDistance(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  if (!a || !a->hasDestination || !std::isfinite(a->remaining)) return std::nullopt;
  return a->remaining;
}

void NavCrowd::setStopped(NavAgentHandle h, bool stopped) {
  if (Agent* a = impl_->find(h)) a->stopped = stopped;
}

bool NavCrowd::isStopped(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  return a && a->stopped;
}

std::optional<NavAgentParams> NavCrowd::params(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  if (!a) return std::nullopt;
  return a->params;
}

void NavCrowd::setParams(NavAgentHandle h, const NavAgentParams& params) {
  if (Agent* a = impl_->find(h)) a->params = params;
}

void NavCrowd::setSpeed(NavAgentHandle h, float unitsPerSecond) {
  if (Agent* a = impl_->find(h)) a->params.speed = unitsPerSecond;
}

void NavCrowd::setStoppingDistance(NavAgentHandle h, float distance) {
  if (Agent* a = impl_->find(h)) a->params.stoppingDistance = distance;
}

void NavCrowd::setRadius(NavAgentHandle h, float radius) {
  if (Agent* a = impl_->find(h)) a->params.radius = radius;
}

void NavCrowd::setAcceleration(NavAgentHandle h, float unitsPerSecondSquared) {
  if (Agent* a = impl_->find(h)) a->params.acceleration = unitsPerSecondSquared;
}

std::optional<glm::vec3> NavCrowd::position(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  if (!a) return std::nullopt;
  return a->pos;
}

std::optional<glm::vec3> NavCrowd::velocity(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  if (!a) return std::nullopt;
  return a->vel;
}

bool NavCrowd::isOnMesh(NavAgentHandle h) const {
  const Agent* a = impl_->find(h);
  return a && a->onMesh;
}

bool NavCrowd::state(NavAgentHandle h, NavAgentState& out) const {
  const Agent* a = impl_->find(h);
  if (!a) return false;
  out.position = a->pos;
  out.velocity = a->vel;
  out.remainingDistance = a->hasDestination ? a->remaining : std::numeric_limits<float>::infinity();
  out.pathStatus = reportedStatus(*a);
  out.onMesh = a->onMesh;
  return true;
}

void NavCrowd::update(float dtSeconds) {
  impl_->update(dtSeconds);
}

const NavMesh& NavCrowd::mesh() const {
  return *impl_->mesh;
}

}  // namespace platform

#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include <spdlog/spdlog.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/core/Transform.h"
#include "platform/jobs/JobSystem.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"

namespace platform {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A transform that moved further than this (world units, horizontally) from where the system put
// it was moved by code: the agent is put back on the mesh there.
constexpr float kMovedByCodeSq = 1e-3f * 1e-3f;
// Slower than this (world units/s) the agent is shuffling, not walking: it keeps its heading.
constexpr float kTurnMinSpeedSq = 0.1f * 0.1f;
constexpr float kPi = 3.14159265358979f;
// How far above its navmesh point an agent may find the surface it stands on: the mesh smooths
// steps of up to a climb into slopes, so beside a box's edge it can lie a climb below the top.
// A little more than the climb also covers the mesh's own error over gentle terrain.
constexpr float kSurfaceSlack = 0.1f;
// Bakes kept in memory across scenes (a battle scene loaded again takes its mesh from here).
constexpr size_t kMemoryCacheSize = 4;

struct MeshCache {
  std::vector<std::pair<uint64_t, std::shared_ptr<const NavMesh>>> meshes;  // most recent last
  std::optional<std::string> directory;  // overrides the default directory when set
  JobSystem* jobs = nullptr;             // for the crowds of new systems
};

MeshCache& meshCache() {
  static MeshCache cache;
  return cache;
}

std::shared_ptr<const NavMesh> cachedMesh(uint64_t hash) {
  auto& meshes = meshCache().meshes;
  for (auto it = meshes.begin(); it != meshes.end(); ++it) {
    if (it->first != hash) continue;
    auto entry = *it;
    meshes.erase(it);
    meshes.push_back(entry);
    return entry.second;
  }
  return nullptr;
}

void keepMesh(uint64_t hash, std::shared_ptr<const NavMesh> mesh) {
  auto& meshes = meshCache().meshes;
  if (meshes.size() >= kMemoryCacheSize) meshes.erase(meshes.begin());
  meshes.emplace_back(hash, std::move(mesh));
}

std::string cacheFileFor(uint64_t hash) {
  const std::string directory = NavSystem::cacheDirectory();
  if (directory.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return {};  // no cache file: only costs the next load a bake
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(hash));
  return (std::filesystem::path(directory) / name).string();
}

// A box collider as a closed box turned and scaled with its object.
void appendBox(NavGeometry& geometry, const BoxCollider& box) {
  NavGeometry local;
  const Vec3 half = box.size() * 0.5f;
  local.addBox(box.center() - half, box.center() + half);
  const Mat4 toWorld = box.transform().localToWorldMatrix();
  for (glm::vec3& v : local.vertices)
    v = Vec3(toWorld * Vec4(v, 1.0f));
  // A mirroring scale turns the faces inside out; Recast walks only on up-facing ones.
  if (glm::determinant(glm::mat3(toWorld)) < 0.0f) {
    for (size_t i = 0; i + 2 < local.indices.size(); i += 3) {
      std::swap(local.indices[i + 1], local.indices[i + 2]);
    }
  }
  geometry.append(local);
}

NavAgentParams paramsOf(const NavMeshAgent& agent) {
  NavAgentParams p;
  p.radius = std::max(agent.radius, 0.01f);
  p.height = std::max(agent.height, 0.01f);
  p.speed = std::max(agent.speed, 0.0f);
  p.acceleration = std::max(agent.acceleration, 0.0f);
  p.stoppingDistance = std::max(agent.stoppingDistance, 0.0f);
  return p;
}

bool sameParams(const NavAgentParams& a, const NavAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.speed == b.speed &&
         a.acceleration == b.acceleration && a.stoppingDistance == b.stoppingDistance;
}

// Transform::position() without the call for the common root object.
Vec3 worldPosition(const Transform& t) {
  return t.parent() ? t.position() : t.localPosition;
}

float distSqXZ(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// The agents' components and transforms lie scattered on the heap, one cache miss each: the loops
// over the entries ask for those of an entry this far ahead while they work on the current one.
constexpr size_t kPrefetchAhead = 8;
// Entries per chunk when the poses are written on the crowd's threads.
constexpr size_t kEntriesPerChunk = 256;

void prefetchRange(const void* begin, const void* end) {
  for (auto* p = static_cast<const char*>(begin); p < static_cast<const char*>(end); p += 64)
    __builtin_prefetch(p);
  __builtin_prefetch(static_cast<const char*>(end) - 1);
}

}  // namespace

NavSystem::NavSystem(Scene& scene) : scene_(scene) {
  crowdSettings.jobs = meshCache().jobs;
}

NavSystem::~NavSystem() {
  // Agents outliving the system (scene teardown order) must not call back into it.
  for (Entry& e : entries_) {
    e.agent->slot_ = -1;
    e.agent->system_ = nullptr;
  }
}

std::string NavSystem::defaultCacheDirectory() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return (std::filesystem::path(xdg) / "ironfield" / "nav").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (std::filesystem::path(home) / ".cache" / "ironfield" / "nav").string();
  return {};
}

void NavSystem::setCacheDirectory(const std::string& directory) {
  meshCache().directory = directory;
}

std::string NavSystem::cacheDirectory() {
  const auto& directory = meshCache().directory;
  return directory ? *directory : defaultCacheDirectory();
}

void NavSystem::clearMemoryCache() {
  meshCache().meshes.clear();
}

void NavSystem::setJobSystem(JobSystem* jobs) {
  meshCache().jobs = jobs;
}

JobSystem* NavSystem::jobSystem() {
  return meshCache().jobs;
}

bool NavSystem::ensureMesh() {
  const uint64_t version = scene_.tagVersion(kGroundTag);
  if (groundChecked_ && version == groundVersion_) return mesh_ != nullptr;
  groundChecked_ = true;
  groundVersion_ = version;

  NavGeometry geometry;
  std::vector<HeightField> fields;
  std::vector<GroundBox> boxes;
  for (GameObject* ground : scene_.findWithTag(kGroundTag)) {
    for (const Terrain* terrain : ground->getComponents<Terrain>()) {
      HeightField f;
      f.corner = terrain->minCorner();
      f.spacing = terrain->spacing();
      f.resolution = std::max(terrain->resolution, 2);
      // One read of the samples: per-sample reads of a terrain with explicit heights re-check
      // its whole height cache every time.
      f.samples = terrain->samples();
      // The same triangles as Terrain::triangles(), from the copied samples.
      const int n = f.resolution;
      const auto base = static_cast<uint32_t>(geometry.vertices.size());
      for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
          geometry.vertices.emplace_back(
              f.corner.x + static_cast<float>(ix) * f.spacing.x,
              f.corner.y + f.samples[static_cast<size_t>(iz) * static_cast<size_t>(n) +
                                     static_cast<size_t>(ix)],
              f.corner.z + static_cast<float>(iz) * f.spacing.y);
        }
      }
      const auto columns = static_cast<uint32_t>(n);
      for (uint32_t iz = 0; iz + 1 < columns; ++iz) {
        for (uint32_t ix = 0; ix + 1 < columns; ++ix) {
          const uint32_t i0 = base + iz * columns + ix, i1 = i0 + 1, i2 = i0 + columns, i3 = i2 + 1;
          geometry.indices.insert(geometry.indices.end(), {i0, i2, i1, i1, i2, i3});
        }
      }
      fields.push_back(std::move(f));
    }
    for (const BoxCollider* box : ground->getComponents<BoxCollider>()) {
      if (!box->isActiveAndEnabled() || box->isTrigger()) continue;
      appendBox(geometry, *box);
      const Vec3 half = box->size() * 0.5f;
      boxes.push_back({glm::inverse(box->transform().localToWorldMatrix()), box->center() - half,
                       box->center() + half});
    }
  }

  if (geometry.triangleCount() == 0) {
    warnIfAgentsHaveNoGround();
    return mesh_ != nullptr;
  }

  const uint64_t hash = NavMeshBuilder::hash(geometry, bakeSettings);
  if (mesh_ && hash == bakeHash_) {
    heightFields_ = std::move(fields);
    groundBoxes_ = std::move(boxes);
    return true;
  }
  std::shared_ptr<const NavMesh> mesh = cachedMesh(hash);
  if (!mesh) {
    NavMeshResult result = NavMeshBuilder::bakeCached(geometry, bakeSettings, cacheFileFor(hash));
    if (!result.ok()) {
      spdlog::error("navigation: the navmesh of scene \"{}\" could not be baked: {}", scene_.name(),
                    result.error);
      return mesh_ != nullptr;
    }
    mesh = std::move(result.mesh);
    keepMesh(hash, mesh);
  }
  mesh_ = std::move(mesh);
  bakeHash_ = hash;
  heightFields_ = std::move(fields);
  groundBoxes_ = std::move(boxes);
  crowd_ = std::make_unique<NavCrowd>(mesh_, crowdSettings);
  for (Entry& e : entries_)
    addToCrowd(e);
  return true;
}

float NavSystem::groundHeight(float x, float z, float meshHeight) const {
  // The agent stands on the highest surface under it that is not above its head room: the
  // surfaces are solid, so under a box's top there is no ground to stand on.
  const float ceiling = meshHeight + bakeSettings.agentMaxClimb + kSurfaceSlack;
  float best = -kInfinity;
  for (const HeightField& f : heightFields_) {
    // Bilinear between samples, as Terrain::heightAt.
    const float gx = (x - f.corner.x) / f.spacing.x;
    const float gz = (z - f.corner.z) / f.spacing.y;
    const int last = f.resolution - 1;
    if (!(gx >= 0.0f && gz >= 0.0f && gx <= static_cast<float>(last) &&
          gz <= static_cast<float>(last))) {
      continue;
    }
    const int ix = std::min(static_cast<int>(gx), last - 1);
    const int iz = std::min(static_cast<int>(gz), last - 1);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    const float* row =
        f.samples.data() + static_cast<size_t>(iz) * static_cast<size_t>(f.resolution);
    const float a = row[ix], b = row[ix + 1];
    const float c = row[ix + f.resolution], d = row[ix + f.resolution + 1];
    const float h =
        f.corner.y + (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
    if (h <= ceiling && h > best) best = h;
  }
  for (const GroundBox& box : groundBoxes_) {
    // A vertical line down from the ceiling, in the box's space; where it enters the box is the
    // box's top at (x, z). Slabs per axis; t is the drop in world units.
    const Vec3 origin = Vec3(box.worldToLocal * Vec4(x, ceiling, z, 1.0f));
    const Vec3 down = Vec3(box.worldToLocal * Vec4(0.0f, -1.0f, 0.0f, 0.0f));
    float enter = 0.0f, leave = kInfinity;
    bool inside = true;
    for (int axis = 0; axis < 3 && inside; ++axis) {
      if (std::fabs(down[axis]) < 1e-9f) {
        inside = origin[axis] >= box.lo[axis] && origin[axis] <= box.hi[axis];
        continue;
      }
      float t0 = (box.lo[axis] - origin[axis]) / down[axis];
      float t1 = (box.hi[axis] - origin[axis]) / down[axis];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      inside = enter <= leave;
    }
    // Entered below the ceiling (enter > 0): the top is under the agent's head room.
    if (inside && enter > 0.0f && ceiling - enter > best) best = ceiling - enter;
  }
  return best > -kInfinity ? best : meshHeight;
}

void NavSystem::warnIfAgentsHaveNoGround() {
  // Agents that never switch on (the menu's troop previews) need no ground: no warning for them.
  if (warnedNoGround_ || entries_.empty()) return;
  warnedNoGround_ = true;
  spdlog::warn(
      "navigation: scene \"{}\" has no walkable ground (an active object tagged \"{}\" with "
      "a Terrain or a BoxCollider); its agents stay where they are",
      scene_.name(), kGroundTag);
}

void NavSystem::attach(NavMeshAgent& agent) {
  assert(agent.slot_ < 0 && "agent attached twice");
  agent.slot_ = static_cast<int32_t>(entries_.size());
  Entry& e = entries_.emplace_back();
  e.agent = &agent;
  e.transform = &agent.transform();
  e.written = e.transform->position();
  e.grounded = false;
  if (crowd_) addToCrowd(e);
  if (groundChecked_ && !mesh_) warnIfAgentsHaveNoGround();
}

void NavSystem::detach(NavMeshAgent& agent) {
  if (agent.slot_ < 0) return;
  const auto slot = static_cast<size_t>(agent.slot_);
  if (crowd_) crowd_->removeAgent(entries_[slot].handle);
  if (slot + 1 != entries_.size()) {
    entries_[slot] = entries_.back();
    entries_[slot].agent->slot_ = static_cast<int32_t>(slot);
  }
  entries_.pop_back();
  agent.slot_ = -1;
  agent.velocity_ = Vec3(0.0f);
  agent.hasPath_ = false;
  agent.onNavMesh_ = false;
}

void NavSystem::addToCrowd(Entry& e) {
  NavMeshAgent& agent = *e.agent;
  e.applied = paramsOf(agent);
  e.appliedStopped = agent.isStopped;
  e.written = worldPosition(*e.transform);
  e.grounded = false;
  e.handle = crowd_->addAgent(e.written, e.applied);
  if (agent.isStopped) crowd_->setStopped(e.handle, true);
  e.hasForwarded = false;
  if (agent.hasDestination_) forward(e, agent.destination_);
  agent.onNavMesh_ = crowd_->isOnMesh(e.handle);
}

void NavSystem::forward(Entry& e, const Vec3& destination) {
  if (!e.hasForwarded) {
    // A new path: nothing is known about it until the next update.
    e.agent->remaining_ = kInfinity;
    e.agent->hasPath_ = true;
  }
  crowd_->setDestination(e.handle, destination);
  e.forwarded = destination;
  e.hasForwarded = true;
}

void NavSystem::destinationSet(NavMeshAgent& agent) {
  if (!crowd_) return;
  Entry& e = entries_[static_cast<size_t>(agent.slot_)];
  const Vec3 d = agent.destination_ - e.forwarded;
  constexpr float kThresholdSq =
      NavMeshAgent::kDestinationThreshold * NavMeshAgent::kDestinationThreshold;
  if (e.hasForwarded && glm::dot(d, d) <= kThresholdSq) return;
  forward(e, agent.destination_);
}

void NavSystem::pathReset(NavMeshAgent& agent) {
  if (!crowd_) return;
  Entry& e = entries_[static_cast<size_t>(agent.slot_)];
  crowd_->resetPath(e.handle);
  e.hasForwarded = false;
}

void NavSystem::afterUpdate(float deltaTime) {
  if (entries_.empty()) return;
  ensureMesh();  // O(1) unless the ground changed
  if (!crowd_) return;
  const float step = deltaTime > 0.0f ? std::min(deltaTime, kMaxStepSeconds) : 0.0f;

  // Fields game code changed since the last update, and objects it moved. Large crowds look for
  // them on the crowd's threads (a transform with a parent is looked at here: its position comes
  // through the parent's); the crowd hears of them here, in entry order either way.
  JobSystem* jobs = crowdSettings.jobs;
  if (jobs && entries_.size() > kEntriesPerChunk) {
    jobs->parallelFor(entries_.size(), kEntriesPerChunk, [&](size_t begin, size_t end, int) {
      walk(begin, end,
           [](Entry& e) { e.changes = e.transform->parent() ? kLookHere : changesOf(e); });
    });
    for (Entry& e : entries_) {
      if (e.changes != 0) apply(e, e.changes == kLookHere ? changesOf(e) : e.changes);
    }
  } else {
    walk(0, entries_.size(), [this](Entry& e) { apply(e, changesOf(e)); });
  }

  if (step > 0.0f) crowd_->update(step);

  // Poses out. Each entry writes only its own component and transform, so large crowds do it on
  // the crowd's threads; a transform with a parent is set through its parent's (shared) pose, so
  // those wait for a pass on this thread.
  if (jobs && entries_.size() > kEntriesPerChunk) {
    turns_.assign(static_cast<size_t>(jobs->slotCount()), Turn{});
    jobs->parallelFor(entries_.size(), kEntriesPerChunk, [&](size_t begin, size_t end, int slot) {
      Turn& turn = turns_[static_cast<size_t>(slot)];
      walk(begin, end, [&](Entry& e) {
        if (!e.transform->parent()) readBack(e, step, turn);
      });
    });
    for (Entry& e : entries_) {
      if (e.transform->parent()) readBack(e, step, turns_[0]);
    }
  } else {
    Turn turn;
    walk(0, entries_.size(), [&](Entry& e) { readBack(e, step, turn); });
  }
  Transform::noteMoved();  // readBack writes the agents' fields directly
}

uint8_t NavSystem::changesOf(const Entry& e) {
  const NavMeshAgent& agent = *e.agent;
  uint8_t changes = 0;
  if (!sameParams(paramsOf(agent), e.applied)) changes |= kParamsChanged;
  if (agent.isStopped != e.appliedStopped) changes |= kStoppedChanged;
  if (distSqXZ(worldPosition(*e.transform), e.written) > kMovedByCodeSq) changes |= kMovedByCode;
  return changes;
}

void NavSystem::apply(Entry& e, uint8_t changes) {
  if (changes & kParamsChanged) {
    e.applied = paramsOf(*e.agent);
    crowd_->setParams(e.handle, e.applied);
  }
  if (changes & kStoppedChanged) {
    e.appliedStopped = e.agent->isStopped;
    crowd_->setStopped(e.handle, e.appliedStopped);
  }
  if (changes & kMovedByCode) {
    const Vec3 at = worldPosition(*e.transform);
    crowd_->warp(e.handle, at);
    e.written = at;
    e.grounded = false;
  }
}

void NavSystem::prefetch(const Entry& e) {
  prefetchRange(&e.agent->speed, &e.agent->onNavMesh_ + 1);
  prefetchRange(e.transform, e.transform + 1);
}

template <class Visit>
void NavSystem::walk(size_t begin, size_t end, Visit&& visit) {
  for (size_t i = begin; i < end; ++i) {
    if (i + kPrefetchAhead < end) prefetch(entries_[i + kPrefetchAhead]);
    visit(entries_[i]);
  }
}

void NavSystem::readBack(Entry& e, float step, Turn& turn) {
  NavMeshAgent& agent = *e.agent;
  NavAgentState state;
  if (!crowd_->state(e.handle, state) || !state.onMesh) {
    // Off the mesh the agent does not move; the object stays where it is.
    agent.onNavMesh_ = false;
    agent.velocity_ = Vec3(0.0f);
    agent.hasPath_ = false;
    return;
  }
  const Vec3 p = state.position;
  const Vec3 v = state.velocity;
  agent.onNavMesh_ = true;
  agent.velocity_ = v;
  agent.remaining_ = state.remainingDistance;
  agent.hasPath_ = state.pathStatus != NavPathStatus::None;

  Transform& t = *e.transform;
  if (!e.grounded || p.x != e.written.x || p.z != e.written.z) {
    const Vec3 ground{p.x, groundHeight(p.x, p.z, p.y), p.z};
    if (t.parent()) {
      t.setPosition(ground);
    } else {
      t.localPosition = ground;
    }
    e.written = ground;
    e.grounded = true;
  }

  // Face the walking direction; a stopped agent, or one in reach of its destination, leaves the
  // heading to game code (a unit striking turns itself to its target).
  if (step <= 0.0f || agent.isStopped || agent.angularSpeed <= 0.0f) return;
  const float speedSq = v.x * v.x + v.z * v.z;
  if (speedSq < kTurnMinSpeedSq || !(agent.remaining_ > agent.stoppingDistance)) return;
  const Quat rotation = t.parent() ? t.rotation() : t.localRotation;
  const Vec3 forward = rotation * kForward;
  const float forwardSq = forward.x * forward.x + forward.z * forward.z;
  if (forwardSq < 1e-6f) return;  // looking straight up or down: no heading to turn
  // Yaw from the heading to the velocity as cosine and sine (yaw +90° turns +z onto +x), turned
  // by at most angularSpeed × step; no trigonometry for the common small turns.
  const float norm = 1.0f / std::sqrt(forwardSq * speedSq);
  float cosTurn = (forward.x * v.x + forward.z * v.z) * norm;
  const float sinTurn = (forward.z * v.x - forward.x * v.z) * norm;
  if (cosTurn > 0.0f && std::fabs(sinTurn) < 1e-5f) return;  // already facing it
  if (agent.angularSpeed != turn.angularSpeed) {
    turn.angularSpeed = agent.angularSpeed;
    const float maxTurn = agent.angularSpeed * (kPi / 180.0f) * step;
    turn.cosMax = maxTurn >= kPi ? -1.0f : std::cos(maxTurn);
  }
  cosTurn = std::clamp(std::max(cosTurn, turn.cosMax), -1.0f, 1.0f);
  // Half-angle rotation about +y.
  const float halfCos = std::sqrt((1.0f + cosTurn) * 0.5f);
  const float halfSin = std::copysign(std::sqrt((1.0f - cosTurn) * 0.5f), sinTurn);
  const Quat turned = glm::normalize(Quat(halfCos, 0.0f, halfSin, 0.0f) * rotation);
  if (t.parent()) {
    t.setRotation(turned);
  } else {
    t.localRotation = turned;
  }
}

}  // namespace platform

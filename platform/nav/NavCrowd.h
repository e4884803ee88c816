#pragma once
// Agents walking on a navmesh: each goes to its destination, stops within its stopping distance and
// steers around the others. Built for battles of thousands: the steering quality drops above a
// count of agents (NavCrowdSettings), and path searches are spread over updates. The per-agent work
// of an update may run on a JobSystem's threads; each agent's result is worked out alone, so the
// same calls give the same positions, bit for bit, on any number of threads.

#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/nav/NavAgentHandle.h"

namespace platform {

class JobSystem;
class NavMesh;

/// How an agent moves. Lengths in world units, times in seconds.
struct NavAgentParams {
  /// Radius of the agent's footprint; agents keep this far from each other's footprints.
  float radius = 0.5f;
  /// Height of the agent (agents only meet when their heights overlap).
  float height = 2.0f;
  /// Top speed (units/s).
  float speed = 3.5f;
  /// Largest change of velocity (units/s²); also the braking rate before the stopping distance.
  float acceleration = 8.0f;
  /// The agent stops when it is this close (3D distance along the path) to its destination.
  float stoppingDistance = 0.0f;
};

/// State of an agent's path to its destination.
enum class NavPathStatus {
  None,      ///< No destination.
  Pending,   ///< A search is queued; the agent already heads straight for the destination.
  Complete,  ///< The path reaches the destination.
  Partial,   ///< The destination cannot be reached; the path ends at the nearest reachable point.
};

/// An agent as of the last update, read in one call (what a component copies back every frame).
struct NavAgentState {
  /// Position on the mesh (world units).
  glm::vec3 position{0.0f};
  /// Horizontal velocity (units/s).
  glm::vec3 velocity{0.0f};
  /// Distance left along the path (world units); infinity while unknown or without destination.
  float remainingDistance = 0.0f;
  /// State of the path to the destination.
  NavPathStatus pathStatus = NavPathStatus::None;
  /// Whether the agent stands on the mesh.
  bool onMesh = false;
};

/// Tuning of a crowd; the defaults fit a battle of units half a unit wide.
struct NavCrowdSettings {
  /// Longest step update() takes (seconds); longer frames are clamped so agents never tunnel.
  float maxStepSeconds = 0.1f;
  /// Up to this many enabled agents, steering uses full-quality velocity sampling and walls; above
  /// it, sampling is coarse and runs only for agents about to meet another.
  int fullQualityMaxAgents = 200;
  /// Path-search node expansions per update, shared by all agents (first come, first served).
  int pathSearchNodesPerUpdate = 4096;
  /// Longest corridor an agent keeps (polygons).
  int maxPathPolygons = 256;
  /// Box (half extents) searched when snapping positions and destinations onto the mesh.
  glm::vec3 snapHalfExtents{2.0f, 4.0f, 2.0f};
  /// Threads for the per-agent work of large crowds (neighbours, steering, avoidance, moves), or
  /// nullptr for the caller's thread only. The pool must outlive the crowd and serve one caller
  /// at a time.
  JobSystem* jobs = nullptr;
};

/// A crowd of navmesh agents (what a NavMeshAgent component wraps).
class NavCrowd {
 public:
  /// A crowd on `mesh`, which it keeps alive.
  explicit NavCrowd(std::shared_ptr<const NavMesh> mesh, const NavCrowdSettings& settings = {});
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  /// Adds an enabled agent at the mesh point nearest to `position`. An agent placed off the mesh
  /// stays where it is and does not move until warp() puts it on the mesh.
  NavAgentHandle addAgent(const glm::vec3& position, const NavAgentParams& params = {});
  /// Removes the agent; its handle and every copy resolve to nothing from now on.
  void removeAgent(NavAgentHandle agent);
  /// True while the agent exists.
  bool isValid(NavAgentHandle agent) const;
  /// Number of agents (enabled or not).
  int agentCount() const;

  /// A disabled agent keeps its state but neither moves nor blocks others.
  void setEnabled(NavAgentHandle agent, bool enabled);
  /// False for a disabled agent or a stale handle.
  bool isEnabled(NavAgentHandle agent) const;
  /// Moves the agent to the mesh point nearest to `position` at once, dropping its velocity; the
  /// destination is kept. Returns false when no mesh is near (the agent is then off the mesh).
  bool warp(NavAgentHandle agent, const glm::vec3& position);

  /// Sends the agent to `destination` (snapped onto the mesh). Cheap to call every step while
  /// chasing: small moves of the destination adjust the path, large ones plan anew.
  void setDestination(NavAgentHandle agent, const glm::vec3& destination);
  /// Forgets the destination; the agent brakes to a halt.
  void resetPath(NavAgentHandle agent);
  /// The last destination given, or nothing.
  std::optional<glm::vec3> destination(NavAgentHandle agent) const;
  /// The agent's path state.
  NavPathStatus pathStatus(NavAgentHandle agent) const;
  /// Distance left to the destination (world units, along the path), as of the last update;
  /// nothing while the path ends out of view of the agent or there is no destination.
  std::optional<float> remainingDistance(NavAgentHandle agent) const;

  /// A stopped agent keeps its path but brakes to a halt (at its acceleration).
  void setStopped(NavAgentHandle agent, bool stopped);
  /// True while the agent is held by setStopped.
  bool isStopped(NavAgentHandle agent) const;

  /// The agent's movement settings, or nothing for a stale handle.
  std::optional<NavAgentParams> params(NavAgentHandle agent) const;
  /// Replaces all movement settings; they apply from the next update.
  void setParams(NavAgentHandle agent, const NavAgentParams& params);
  /// Top speed (units/s).
  void setSpeed(NavAgentHandle agent, float unitsPerSecond);
  /// Distance (world units) from the destination at which the agent stops.
  void setStoppingDistance(NavAgentHandle agent, float distance);
  /// Footprint radius (world units).
  void setRadius(NavAgentHandle agent, float radius);
  /// Largest change of velocity (units/s²).
  void setAcceleration(NavAgentHandle agent, float unitsPerSecondSquared);

  /// Position on the mesh (world units), or nothing for a stale handle.
  std::optional<glm::vec3> position(NavAgentHandle agent) const;
  /// Horizontal velocity (units/s), or nothing for a stale handle.
  std::optional<glm::vec3> velocity(NavAgentHandle agent) const;
  /// True while the agent stands on the mesh.
  bool isOnMesh(NavAgentHandle agent) const;
  /// Position, velocity, remaining distance, path state and mesh contact in one lookup; false
  /// (and `out` untouched) for a stale handle.
  bool state(NavAgentHandle agent, NavAgentState& out) const;

  /// Advances every enabled agent by `dtSeconds` (clamped to maxStepSeconds).
  void update(float dtSeconds);

  /// The mesh the agents walk on.
  const NavMesh& mesh() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#pragma once
// A unit's navigation agent: walks its object over the scene's navmesh to a destination, steering
// around the other agents (NavSystem runs the crowd and moves the transforms once per frame).
// Fields are plain values that game code reads and writes whenever it likes; the system applies
// changes before its next crowd update, so writing them every physics step costs nothing.

#include <cstdint>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class NavSystem;

/// Walks its object over the navmesh; enabled it is an agent of the scene's crowd, disabled it
/// neither moves nor blocks the others.
class NavMeshAgent : public Behaviour {
 public:
  /// Top speed, world units/s.
  float speed = 3.5f;
  /// How fast the object turns to face where it walks, degrees/s.
  float angularSpeed = 120.0f;
  /// Largest change of velocity, world units/s²; also the braking rate.
  float acceleration = 8.0f;
  /// The agent stops this close to its destination (world units, along the path).
  float stoppingDistance = 0.0f;
  /// Footprint radius, world units; agents keep their footprints apart.
  float radius = 0.5f;
  /// Height, world units (agents only meet when their heights overlap).
  float height = 2.0f;
  /// A stopped agent keeps its destination but brakes to a halt.
  bool isStopped = false;

  template <class V>
  void visit(V& v) {
    v("speed", speed);
    v("angularSpeed", angularSpeed);
    v("acceleration", acceleration);
    v("stoppingDistance", stoppingDistance);
    v("radius", radius);
    v("height", height);
    v("isStopped", isStopped);
  }

  /// Sends the agent to `destination` (snapped onto the navmesh). Cheap enough to call every
  /// physics step while chasing: moves under kDestinationThreshold are not passed on.
  void setDestination(const Vec3& destination);
  /// The last destination given, or the object's position when there is none.
  Vec3 destination() const;
  /// True once a destination was given (until resetPath()).
  bool hasDestination() const { return hasDestination_; }
  /// Forgets the destination; the agent brakes to a halt.
  void resetPath();

  /// Distance left to the destination along the path (world units) as of the last nav update;
  /// infinity while unknown (path not planned yet, or its end out of view), 0 without destination.
  float remainingDistance() const { return hasDestination_ ? remaining_ : 0.0f; }
  /// Horizontal velocity as of the last nav update (world units/s); zero while disabled.
  Vec3 velocity() const { return velocity_; }
  /// True while the agent has a path (planned or being planned) towards its destination.
  bool hasPath() const { return hasPath_; }
  /// True while the agent is in the crowd and stands on the navmesh.
  bool isOnNavMesh() const { return onNavMesh_; }

  /// Destination moves shorter than this (world units) are not passed to the crowd.
  static constexpr float kDestinationThreshold = 0.02f;

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavSystem;

  NavSystem* system_ = nullptr;  // the scene's, set at awake
  int32_t slot_ = -1;            // index in the system's agent entries; -1 while disabled
  Vec3 destination_{0.0f};
  bool hasDestination_ = false;
  // Read back from the crowd by the system after every update.
  Vec3 velocity_{0.0f};
  float remaining_ = std::numeric_limits<float>::infinity();
  bool hasPath_ = false;
  bool onNavMesh_ = false;
};

}  // namespace platform

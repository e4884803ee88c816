#pragma once
// One Bullet world per scene, stepped once per fixed step by the engine. Bodies are plain handles
// (BodyId) carrying the caller's userId, so the component layer maps them back to game objects.
//
// Contacts: after each step, contactBegins() lists the pairs that touch now and did not after the
// previous step. Pairs come from Bullet's contact manifolds, which the step computes at the
// positions it starts from (dynamic bodies where the previous step left them, kinematic bodies
// where setTransform put them); a pair begins at penetration and stays touching while within 0.01
// units, so a resting body begins once. Bullet bodies (arrows) are also swept from their start to
// their end position each step, so a pass-through within one step still counts as touching: every
// body crossed is reported, in path order, with the point where the sweep met it. The bullet itself
// is already at its end position then (ContactBegin::swept); to stick it where it hit, move it back
// to the contact point.
//
// Passive bodies (scenery moved by code: colliders without a rigid body of their own) never make
// contacts with each other, only with bodies that are not passive.
//
// Ray casts see every enabled body, triggers included (units are trigger capsules and must be
// hittable); restrict them with a layer mask when only the ground matters. A ray that starts inside
// a body does not hit that body.
//
// Deterministic: no threads, one Bullet step per step() call, no substeps, so the same calls give
// the same results.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/BodyDef.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/ContactBegin.h"
#include "platform/physics/RayHit.h"

namespace platform {

/// Position and rotation of a body.
struct BodyPose {
  /// World position, world units.
  glm::vec3 position{0.0f};
  /// World rotation.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The path of a bullet body (an arrow) over the last step: its shape centre from the start to the
/// end of the step, swept as a sphere.
struct BulletSweep {
  /// The bullet.
  BodyId body;
  /// Shape centre when the step began, world units.
  glm::vec3 from{0.0f};
  /// Shape centre when the step ended, world units.
  glm::vec3 to{0.0f};
  /// Radius of the swept sphere, world units.
  float radius = 0.0f;
  /// The bullet's layer.
  uint32_t layer = 0;
};

/// A Bullet dynamics world behind a small handle-based API.
class PhysicsWorld {
 public:
  /// Layer mask that selects every layer.
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  /// Ray length meaning "as far as there are bodies".
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  /// An empty world with gravity (0, -9.81, 0) and every layer colliding with every layer.
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// World gravity, world units per second².
  void setGravity(glm::vec3 gravity);
  /// Current world gravity, world units per second².
  glm::vec3 gravity() const;
  /// Whether bodies on layers a and b make contacts (symmetric). Applies to existing bodies too.
  void setLayersCollide(uint32_t a, uint32_t b, bool collide);
  /// Whether bodies on layers a and b make contacts.
  bool layersCollide(uint32_t a, uint32_t b) const;

  /// Creates a body; returns the null id (and logs why) when the definition is invalid.
  BodyId createBody(const BodyDef& def);
  /// Removes a body; its id and every copy of it become stale. False for a stale id.
  bool destroyBody(BodyId id);
  /// True while id names a live body.
  bool isValid(BodyId id) const;
  /// The body's userId, or nothing for a stale id.
  std::optional<uint64_t> userId(BodyId id) const;

  /// Moves a body at once (and its bounds, so ray casts see it before the next step). A kinematic
  /// body moved this way gets the velocity of the move at the next step; others are teleported.
  bool setTransform(BodyId id, glm::vec3 position, glm::quat rotation);
  /// Current position and rotation, or nothing for a stale id.
  std::optional<BodyPose> getTransform(BodyId id) const;
  /// Sets the linear velocity of a dynamic body, world units per second (kinematic: no effect).
  bool setVelocity(BodyId id, glm::vec3 velocity);
  /// Linear velocity, world units per second; a kinematic body reports the speed of its last move.
  std::optional<glm::vec3> getVelocity(BodyId id) const;
  /// Adds a world-space force (newtons) for the next step only: Δv = force × step / mass.
  bool addForce(BodyId id, glm::vec3 force);
  /// Switches between kinematic and dynamic (a body created with mass 0 turns static).
  bool setKinematic(BodyId id, bool kinematic);
  /// Takes a body out of the simulation or puts it back; a disabled body keeps its state.
  bool setEnabled(BodyId id, bool enabled);
  /// Whether the body takes part in the simulation, or nothing for a stale id.
  std::optional<bool> isEnabled(BodyId id) const;

  /// Advances the world by one step of `seconds` (the engine uses 0.02).
  void step(float seconds);
  /// Pairs that started touching in the last step, in a deterministic order: the swept ones
  /// first, bullet by bullet in the order of sweeps() and along each path, then the others.
  const std::vector<ContactBegin>& contactBegins() const;
  /// The paths of every enabled dynamic bullet over the last step (also those that did not move),
  /// so shapes kept outside this world can be swept by the same paths.
  const std::vector<BulletSweep>& sweeps() const;

  /// Closest body along the ray within maxDistance (world units), on layers in layerMask.
  std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                float maxDistance = kUnlimited,
                                uint32_t layerMask = kAllLayers) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#pragma once
// Scene-level physics calls for game code: ray casts and the layer matrix. Each works on the
// scene's PhysicsSystem; the configuring ones create it if no collider has yet.

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Scene;

/// Ray casts and settings of a scene's physics.
class Physics {
 public:
  Physics() = delete;

  /// Ray length meaning "as far as there are colliders".
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  /// Layer mask that selects every layer.
  static constexpr uint32_t kAllLayers = 0xffffffffu;

  /// First enabled collider along the ray (triggers included) within maxDistance world units, on
  /// a layer in layerMask. Transforms moved by code since the last step are seen. A ray that
  /// starts inside a collider does not hit that collider. Nothing when the scene has no physics.
  static std::optional<RaycastHit> raycast(Scene& scene, const Vec3& origin, const Vec3& direction,
                                           float maxDistance = kInfinity,
                                           uint32_t layerMask = kAllLayers);
  /// Whether colliders on object layers a and b (0..31) make contacts; all pairs do by default.
  static void setLayersCollide(Scene& scene, int a, int b, bool collide);
  /// Whether colliders on object layers a and b make contacts.
  static bool layersCollide(Scene& scene, int a, int b);
  /// Keeps the capsules and spheres on object layer `layer` that physics does not move (no rigid
  /// body or a kinematic one: units and what they carry) in the crowd grid instead of Bullet.
  static void setCrowdLayer(Scene& scene, int layer, bool crowd);
  /// World gravity, world units per second² (default (0, -9.81, 0)).
  static void setGravity(Scene& scene, const Vec3& gravity);
  /// Current world gravity, world units per second².
  static Vec3 gravity(Scene& scene);
  /// Pushes transforms moved by code into their bodies now (raycast does it by itself unless
  /// PhysicsSystem::autoSyncTransforms is off).
  static void syncTransforms(Scene& scene);
};

}  // namespace platform

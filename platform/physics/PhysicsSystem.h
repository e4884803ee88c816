#pragma once
// The physics of one scene: a PhysicsWorld holding one body per enabled collider, stepped once per
// fixed step. Each step:
//   1. bodies whose transform code moved since the last sync take the transform's pose (world
//      position and rotation, so a kinematic child follows its parent; a dynamic body is
//      teleported); a changed lossy scale or layer rebuilds the body;
//   2. the world steps;
//   3. dynamic bodies write their pose into their transforms;
//   4. contacts that began are delivered, after the step and never inside Bullet: to both
//      objects, onTriggerEnter when either collider is a trigger, else onCollisionEnter, with the
//      other side in Collision::other and one contact point whose normal points towards the
//      receiver.
// Pairs of colliders that both lack a Rigidbody make no contacts (units against units and against
// the ground would cost most of the step and nothing needs them); the layer matrix
// (Physics::setLayersCollide, by GameObject::layer) filters the rest. Ray casts see every enabled
// collider, triggers included.
//
// Crowd layers (setCrowdLayer): capsules and spheres on them that physics does not move (no rigid
// body, or a kinematic one) stay out of Bullet, in a ContactGrid: a battle's units, their weapons
// and the arrows stuck in them. They make contacts with each other and with the swept paths of
// bullet bodies (arrows in flight), are seen by ray casts, and are delivered like every other
// contact; they make none with other Bullet bodies (the terrain, falling bodies).
//
// Created by the first collider that awakes in a scene (or by a Physics call that configures it).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/ContactGrid.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Scene;
class Collider;
class Rigidbody;
class Transform;

/// Owns a scene's physics world and keeps it in step with the scene's colliders.
class PhysicsSystem : public SceneSystem {
 public:
  /// An empty world for `scene`.
  explicit PhysicsSystem(Scene& scene);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// Before the other systems' fixed steps, so they see this step's poses and contacts.
  int order() const override { return -100; }
  /// Syncs transforms, steps the world by `step` seconds, writes poses back, delivers contacts.
  void fixedStep(float step) override;
  void componentDestroyed(Component& component) override;

  /// The world: layers, gravity, direct queries. Bodies are the system's; do not create or
  /// destroy them here.
  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  /// Pushes the pose of every transform code moved since the last sync into its body.
  void syncTransforms();
  /// Whether raycast() syncs poses and scales first (default; layer changes wait for the step).
  /// The pass over all bodies costs about 20 ns per body; inside a frame phase (Scene::inPhase,
  /// where the units cast their wander rays one after another) it runs only when a transform may
  /// have moved since the last sync (Transform::moveCount). A body moved there by writing the
  /// public fields without Transform::noteMoved() is seen by rays from the next phase on.
  bool autoSyncTransforms = true;

  /// First collider along the ray within maxDistance (world units) on layers in layerMask.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = PhysicsWorld::kUnlimited,
                                    uint32_t layerMask = PhysicsWorld::kAllLayers);

  /// The collider of a body, or nullptr for a stale id.
  Collider* colliderOf(BodyId body) const;
  /// The body of a collider, or the null id while it is out of the world (or in the crowd grid).
  BodyId bodyOf(const Collider& collider) const;
  /// Whether the collider's body is in the crowd grid rather than in Bullet.
  bool inCrowdGrid(const Collider& collider) const;

  /// Keeps the capsules and spheres of `layer` (0..31) that physics does not move in the crowd
  /// grid (true) or in Bullet (false, the default); bodies already on the layer move over.
  void setCrowdLayer(int layer, bool crowd);
  /// Whether `layer` is a crowd layer.
  bool isCrowdLayer(int layer) const;
  /// Number of bodies in the world.
  size_t bodyCount() const { return entries_.size(); }

 private:
  friend class Collider;
  friend class Rigidbody;

  struct Entry {
    Collider* collider;
    const GameObject* object;  // the collider's, read every step for its layer
    Transform* transform;
    Rigidbody* rigidbody;  // moves this body; null: the body follows its transform
    BodyId body;           // in Bullet; null while the body is in the grid
    BodyId grid;           // in the crowd grid; null while the body is in Bullet
    Vec3 offset;           // shape centre in body space (scaled collider centre)
    Vec3 position;         // pose and scale last synced with the transform
    Quat rotation;
    Vec3 scale;
    int layer;
    bool followsRotation;
    bool dynamic;  // pulled from the world after each step
  };

  // Puts an enabled collider into the world (no-op when it cannot or already is).
  void add(Collider& collider);
  // Pushes moved transforms into their bodies; rebuilds bodies whose scale (or layer) changed.
  void sync(bool checkLayers);
  // Takes a collider's body out of the world.
  void remove(Collider& collider);
  // Brings the bodies of an object's colliders in line with its rigid body; `rebuildDriven`
  // rebuilds the rigid body's own body too (its fields changed). Velocity is kept.
  void refreshObject(GameObject& object, bool rebuildDriven = false);
  // Rebuilds one collider's body after its shape changed; velocity is kept.
  void rebuild(Collider& collider);
  // Applies Rigidbody::setKinematic to the body, sticking an arrow where its sweep hit.
  void setKinematic(Rigidbody& rigidbody, bool kinematic);
  // The rigid body that moves colliders of `object`, or nullptr.
  static Rigidbody* rigidbodyOf(const GameObject& object);
  Entry* entryOf(const Collider& collider);
  const Entry* entryOf(const Collider& collider) const;
  // Delivers one side of a contact.
  void deliver(Collider& receiver, Collider& other, const Vec3& point, const Vec3& normal,
               bool trigger);
  // Whether a body of this description belongs in the crowd grid.
  bool wantsGrid(const BodyDef& def, const Rigidbody* rigidbody) const;
  // The collider of a grid body, or nullptr for a stale id.
  Collider* colliderOfGrid(BodyId body) const;
  // The collider a body's userId names, while that body is still the collider's.
  Collider* colliderOfUser(std::optional<uint64_t> user, BodyId body, bool grid) const;
  // Lists the contacts of this step in delivery order: Bullet's and the grid's swept ones merged
  // along each bullet's path, then Bullet's other ones, then the grid's pairs.
  void collectDeliveries();

  // A contact to deliver; each side's body is checked again just before, as earlier callbacks may
  // have taken it out.
  struct Delivery {
    Collider* a;
    Collider* b;
    BodyId bodyA, bodyB;
    bool gridA, gridB;  // whether bodyA / bodyB are grid ids
    bool trigger;
    bool swept;
    BodyId sweeper;  // the bullet, for a swept contact
    Vec3 point;
    Vec3 normal;  // on b, towards a
  };
  bool current(const Collider& collider, BodyId body, bool grid) const;

  Scene& scene_;
  PhysicsWorld world_;
  std::vector<Entry> entries_;            // dense, in no particular order
  std::vector<Collider*> rebuildQueue_;   // scratch for syncTransforms
  const Delivery* delivering_ = nullptr;  // the contact being delivered; null outside
  ContactGrid grid_;
  uint32_t crowdLayers_ = 0;  // bit per layer
  std::vector<Delivery> deliveries_;
  std::vector<GridHit> gridHits_;  // scratch for one sweep
  std::vector<BodyId> stopped_;    // bodies stuck this step: their later sweep contacts are void
  uint64_t syncedMoves_ = ~uint64_t(0);  // Transform::moveCount() when the bodies were last synced
};

}  // namespace platform

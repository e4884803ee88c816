#pragma once
// Everything needed to create a body; start from the defaults and set what differs.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/Shape.h"

namespace platform {

/// Description of a body to create in a PhysicsWorld.
struct BodyDef {
  /// Collision shape.
  Shape shape = BoxShape{};
  /// Offset of the shape centre from the body position, in body space (world units).
  glm::vec3 center{0.0f};
  /// Body position in the world, world units.
  glm::vec3 position{0.0f};
  /// Body rotation in the world.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// Mass in kilograms; 0 makes a static body (unless kinematic).
  float mass = 0.0f;
  /// Moved by hand with setTransform, pushes dynamic bodies but is never pushed.
  bool kinematic = false;
  /// No collision response: reports contacts and ray hits, but nothing bounces off it.
  bool trigger = false;
  /// Falls under the world gravity (dynamic bodies only).
  bool useGravity = true;
  /// Linear drag per second: each step velocity is divided by (1 + drag × step).
  float linearDrag = 0.0f;
  /// Fast small body (an arrow): its path is swept every step so it cannot pass through anything.
  bool bullet = false;
  /// Radius of the sphere swept along a bullet's path, world units.
  float bulletRadius = 0.05f;
  /// Caller's id of the object that owns the body, handed back in contacts and ray hits.
  uint64_t userId = 0;
  /// Collision layer 0..31; PhysicsWorld::setLayersCollide decides which layers meet.
  uint32_t layer = 0;
  /// A disabled body is out of the simulation: no motion, no contacts, no ray hits.
  bool enabled = true;
  /// Scenery that code moves (a collider without a rigid body of its own): two passive bodies
  /// never make contacts, which spares the unit-against-unit and unit-against-ground pairs.
  bool passive = false;
};

}  // namespace platform

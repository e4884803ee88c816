#pragma once
// What a trigger-enter or collision-enter callback is told about the contact.

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Component;

/// One point of contact in world space; the normal points from the other collider towards this one.
struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
};

/// The other side of a contact that began this physics step.
struct Collision {
  GameObject* other = nullptr;
  Component* otherCollider = nullptr;
  std::vector<ContactPoint> contacts;
};

}  // namespace platform

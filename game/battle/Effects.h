#pragma once
// The battle's small visual helpers: blood where a part touches a unit, effects that delete
// themselves, and labels that face the camera.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace game {

/// Sprays a short-lived blood effect where its object's collider starts touching a unit.
class BloodSplash : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> bloodSplash;  ///< effect template

  template <class V>
  void visit(V& v) {
    v("bloodSplash", bloodSplash);
  }

 protected:
  void onCollisionEnter(const platform::Collision& collision) override;
};

/// Destroys its object `lifetime` seconds after it starts.
class DeleteParticles : public platform::Behaviour {
 public:
  float lifetime = 1.0f;

  template <class V>
  void visit(V& v) {
    v("lifetime", lifetime);
  }

 protected:
  void start() override;
};

/// Keeps the object's forward axis along the line from the camera through it.
class LootAtCamera : public platform::Behaviour {
 public:
  template <class V>
  void visit(V&) {}

 protected:
  void fixedUpdate() override;
};

}  // namespace game

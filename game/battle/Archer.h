#pragma once
// A ranged unit's bow: watches the attack animation and, at the end of each draw, fires an arrow
// that is launched towards the unit's target after the frame's updates.

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"

namespace game {

/// Shoots arrows while the unit strikes.
class Archer : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> arrow;           ///< arrow template
  platform::Ref<platform::Transform> arrowSpawner;     ///< where arrows appear
  platform::Ref<platform::GameObject> animationArrow;  ///< the arrow shown in hand while drawing
  bool shooting = false;
  bool addArrowForce = false;
  platform::Ref<platform::GameObject> newArrow;
  float shootingForce = 0.0f;
  platform::Ref<platform::Animator> animator;

  template <class V>
  void visit(V& v) {
    v("arrow", arrow);
    v("arrowSpawner", arrowSpawner);
    v("animationArrow", animationArrow);
    v("shooting", shooting);
    v("addArrowForce", addArrowForce);
    v("newArrow", newArrow);
    v("shootingForce", shootingForce);
  }

  /// Local launch force for a target `distance` away and `heightDifference` above: forward and up.
  static platform::Vec3 launchForce(float distance, float heightDifference);

 protected:
  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  platform::Sequence shot();

  platform::Animator::ParameterId attacking_{"Attacking"};
  // Whether the hand arrow was last shown (-1: not set yet); only the archer switches it.
  int handShown_ = -1;
};

}  // namespace game

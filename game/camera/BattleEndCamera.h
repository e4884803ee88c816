#pragma once
// The short moment between the last blow of a battle and the end panel: once the panel's animator
// enters "Victory" or "Defeat", the camera glides towards the units left standing (the player's
// after a victory, the enemy's after a defeat), keeping its direction, while the panel waits
// (its clips hold it closed for that long). Only the view moves: no rule of the battle is read or
// changed here.

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace game {

/// Eases the camera it sits on towards the survivors when the battle ends.
class BattleEndCamera : public platform::Behaviour {
 public:
  /// The level's end panel; its state names tell the outcome.
  platform::Ref<platform::Animator> endPanel;
  /// Length of the glide, seconds of game time.
  float easeSeconds = 0.8f;
  /// Distance kept from the survivors' centre, world units (more for a wide group).
  float viewDistance = 16.0f;

  template <class V>
  void visit(V& v) {
    v("endPanel", endPanel);
    v("easeSeconds", easeSeconds);
    v("viewDistance", viewDistance);
  }

  /// Where the camera ends its glide for survivors around `centre` spread over `radius` world
  /// units, looking along `forward` (unit length).
  static platform::Vec3 viewPoint(const platform::Vec3& centre, float radius,
                                  const platform::Vec3& forward, float distance);

 protected:
  void update() override;

 private:
  bool started_ = false;
  float elapsed_ = 0.0f;
  platform::Vec3 from_{0.0f};
  platform::Vec3 to_{0.0f};
};

}  // namespace game

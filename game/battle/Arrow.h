#pragma once
// A physical arrow: flies under physics, sticks in the first unit of the other side (or the ground)
// it enters, and takes off half the archer's damage on a hit.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace game {

/// One arrow in flight or stuck.
class Arrow : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> arrowOwner;
  float criticalHitDamage = 0.0f;  ///< the archer's damage at the shot
  std::string archerTag;

  /// Seconds an arrow lives, whatever happens.
  static constexpr float kLifetime = 3.0f;

  template <class V>
  void visit(V& v) {
    v("arrowOwner", arrowOwner);
    v("criticalHitDamage", criticalHitDamage);
    v("archerTag", archerTag);
  }

 protected:
  void start() override;
  void onTriggerEnter(const platform::Collision& collision) override;

 private:
  void stick(platform::GameObject& into);

  int ownerSlot_ = -1;  // the archer's line in the battle statistics, kept after it dies
};

}  // namespace game

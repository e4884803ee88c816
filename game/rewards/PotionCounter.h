#pragma once
// Shows the potions held, polling the store twice a second like the gem counters.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game {

/// The potion counts of the shop.
class PotionCounter : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Text> atkPotions;
  platform::Ref<platform::ui::Text> defPotions;

  template <class V>
  void visit(V& v) {
    v("atkPotions", atkPotions);
    v("defPotions", defPotions);
  }

  /// Writes the stored counts into the texts.
  void refresh();

  static constexpr float kRefreshPeriod = 0.5f;

 protected:
  void onEnable() override;
};

}  // namespace game

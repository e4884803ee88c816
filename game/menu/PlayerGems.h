#pragma once
// A gem counter for scenes other than the menu: it polls the stored balance on a repeating timer,
// so gems earned anywhere show within one period.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game {

/// Stand-alone gem counter.
class PlayerGems : public platform::Behaviour {
 public:
  /// Seconds before the first refresh, and between refreshes.
  static constexpr float kFirstRefresh = 0.5f;
  static constexpr float kRefreshPeriod = 1.5f;

  platform::Ref<platform::ui::Text> playerGemsText;

  template <class V>
  void visit(V& v) {
    v("playerGemsText", playerGemsText);
  }

  /// Shows the stored gem balance (storing 0 when there is none).
  void GetPlayerGems();

 protected:
  void awake() override;
};

/// The gem counters' refresh: the stored "playerGems" in plain decimal, or 0 stored and shown when
/// the key is missing. `text` may be null (the store is still brought up to date).
void showPlayerGems(platform::ui::Text* text);

}  // namespace game

#pragma once
// The daily-rewards panel: the days of the reward table as tiles (taken, today's, to come), the
// claim button, and the reward box that shows what a claim paid. Its claim payout pays the day's
// gems or potions; it listens to the claim-prize event while the panel is enabled.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

/// The panel of the daily-rewards component.
class DailyRewardsPanel : public platform::Behaviour {
 public:
  /// Shown on a claim, with the reward's picture and text.
  platform::Ref<platform::GameObject> rewardBox;
  platform::Ref<platform::ui::Image> rewardImage;
  platform::Ref<platform::ui::Text> rewardText;
  /// Container of the day tiles, and the template of one: "Picture" image, "Day" and "Count"
  /// texts, a "Taken" mark.
  platform::Ref<platform::Transform> days;
  platform::Ref<platform::GameObject> dayTile;
  platform::Ref<platform::ui::Button> claimButton;
  /// "Day 3 is ready!" or "Come back tomorrow".
  platform::Ref<platform::ui::Text> status;
  platform::Color takenColor{0.2f, 0.45f, 0.28f, 1.0f};
  platform::Color todayColor{0.48f, 0.25f, 0.06f, 1.0f};
  platform::Color laterColor{0.2f, 0.22f, 0.3f, 1.0f};

  template <class V>
  void visit(V& v) {
    v("rewardBox", rewardBox);
    v("rewardImage", rewardImage);
    v("rewardText", rewardText);
    v("days", days);
    v("dayTile", dayTile);
    v("claimButton", claimButton);
    v("status", status);
    v("takenColor", takenColor);
    v("todayColor", todayColor);
    v("laterColor", laterColor);
  }

  /// The claim button: claims today's reward through the daily-rewards component.
  void claim();
  /// Claim payout for `day`: shows the reward box, pays the reward, writes what it paid.
  void OnClaimPrize(int day);
  /// Shows and hides the panel.
  void open();
  void close();
  /// Hides the reward box.
  void closeRewardBox();
  /// Tiles, claim button and status as the component's state is now.
  void refresh();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  int subscription_ = 0;
};

}  // namespace game

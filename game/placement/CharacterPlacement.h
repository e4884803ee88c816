#pragma once
// The campaign level's controller: it owns the placement grid, the troop panel, placing and
// erasing units within the coin budget, the start of the battle, watching it and ending it. What
// every controller shares lives in PlacementCore; the Halloween castle's controller is this one in
// its event mode. The members here stay thin and hand each step to the shared pieces
// (GridBuilder, PlacementRules, DemoCharacter, TroopPanel, BattleWatch, AdFlow).

#include <memory>
#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/placement/PlacementCore.h"
#include "game/placement/PlacementRules.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

/// Placement and battle controller of a campaign level scene.
class CharacterPlacement : public PlacementCore {
 public:
  /// What a variant of the campaign controller changes of its rules.
  struct Mode {
    PlacementKind kind = PlacementKind::Campaign;
    /// The level asset loaded at creation.
    const char* levelAsset = kCampaignLevelData;
    /// Campaign levels: the level index picks the budget, the troop bands lock troops, a victory
    /// unlocks the next level and the next level follows; past the last one is "End screen".
    /// An event instead plays entry 0's budget with every troop, leaves the progress alone and
    /// ends at "End screen".
    bool campaign = true;
    /// Level info of an event.
    const char* eventInfo = "";
    /// Where the next-level button leads outside the campaign.
    const char* exitScene = kEndScreen;
    /// Cells per side of the player's grid; 0 takes twice the level asset's half side.
    int gridSize = 0;
    /// A fixed coin budget; below 0 the budget comes from the level entry played.
    int coins = -1;
    /// A demo character follows the pointer and places on click. Without one, units are placed
    /// through the grid view, which then comes and goes with the troop panel on every device.
    bool demoCharacter = true;
  };

  CharacterPlacement() = default;

  platform::Ref<platform::Animator> cameraAnimator;  ///< trigger "shake"
  platform::Ref<platform::GameObject> indicator;     ///< indicator tile template "Indicator"
  platform::Ref<platform::ui::Image> eraseButton;
  platform::Ref<platform::ui::Text> coinsText;
  platform::Ref<platform::Transform> gridArrow;
  int gemsReward = 40;  ///< upper bound of the victory gems, then the amount won
  platform::Ref<platform::ui::Text> gemsTextReward;
  platform::Ref<platform::ui::Button> rewardButton;
  platform::Ref<platform::GameObject> currentDemoCharacter;  ///< or the erase cursor
  platform::Color eraseStartColor{1.0f};
  int coins = 0;
  bool erasingUsingKey = false;
  platform::Ref<platform::GameObject> border;

  template <class V>
  void visit(V& v) {
    visitCore(v);
    v("cameraAnimator", cameraAnimator);
    v("indicator", indicator);
    v("eraseButton", eraseButton);
    v("coinsText", coinsText);
    v("gridArrow", gridArrow);
    v("gemsReward", gemsReward);
    v("gemsTextReward", gemsTextReward);
    v("rewardButton", rewardButton);
    v("currentDemoCharacter", currentDemoCharacter);
    v("eraseStartColor", eraseStartColor);
    v("coins", coins);
    v("erasingUsingKey", erasingUsingKey);
    v("border", border);
  }

  // Grid.
  /// The grid border of small cubes on the ground.
  void createBorder();
  /// The grid view: one cell per grid cell under gridPanel.
  void initializeGrid();
  /// An indicator tile in `color` (the erase cursor while erasing).
  platform::GameObject& newTile(const platform::Color& color);

  // Placing and erasing.
  /// The pointed ground point (snapped), or the zero vector off the battle ground or over the UI.
  platform::Vec3 getPosition();
  bool canPlace(const platform::Vec3& position, bool placingGridCell);
  void placeUnit(const platform::Vec3& position, bool placingGridCell) override;
  platform::GameObject* unitsInRange(const platform::Vec3& position);
  void updateRotation(platform::GameObject& unit);
  void eraseUnit(const platform::Vec3& position, bool clearing, bool erasingGridCell) override;
  /// The erase button and the erase key: flips erase mode.
  void erasingMode();
  /// A new demo character of the selected troop.
  void changeDemo();
  /// The clear button: erases every placed unit with a refund and shakes the camera.
  void clear();

  // Battle.
  /// The start button: brings both armies to life when at least one unit is placed.
  void startBattle();
  void winGame() override;
  void nextLevel();
  platform::Sequence openLevel();

  // Ads.
  void SetDelegates();
  void InitializeSdk();
  void checkRewardIsAvailable();
  void whatchRewarded();
  void addGems();

  PlacementKind kind() const override { return mode_.kind; }

 protected:
  explicit CharacterPlacement(const Mode& mode) : mode_(mode) {}

  void awake() override;
  void start() override;
  void update() override;

  bool troopLocked(int index) const override;
  void troopPanelReady() override;
  void troopChosen() override;
  void troopPanelShown() override;
  bool gridFollowsPanel() const override { return mobile || !mode_.demoCharacter; }
  int victoryGems() const override { return gemsReward; }
  void setUpAds() override;
  /// The battle has just started (both armies awake, the battle bar in).
  virtual void battleBegun() {}

 private:
  void updatePlacement();
  /// The rules' view of this controller right now.
  PlacementContext makeContext();
  void showCoins();
  void destroyDemo();
  /// A level index the creation step accepted (the scene start does nothing otherwise).
  bool levelValid() const;
  /// The level entry whose budget is played.
  int budgetLevel() const;

  Mode mode_;
};

/// The Halloween castle's controller: the campaign controller on the event's level asset, with
/// every troop offered, one fixed budget, gems paid without advancing the campaign, and the end at
/// "End screen".
class CharacterPlacementHalloween : public CharacterPlacement {
 public:
  /// Level info of the event.
  static constexpr const char* kEventInfo = "HalloWeen Event";

  CharacterPlacementHalloween()
      : CharacterPlacement(Mode{PlacementKind::Halloween, kHalloweenLevelData, false, kEventInfo}) {
  }
};

}  // namespace game

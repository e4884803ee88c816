#pragma once
// The campaign level's controller: it owns the placement grid, the troop panel, placing and
// erasing units within the coin budget, the start of the battle, watching it and ending it. The
// mode variants (Halloween, sandbox, army editor, online) repeat its operations under the same
// names and build on the same shared pieces (GridBuilder, PlacementRules, DemoCharacter,
// UnitActivation, TroopPanel, BattleWatch, AdFlow); the members here stay thin.

#include <memory>
#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/placement/PlacementGrid.h"
#include "game/placement/PlacementRules.h"
#include "game/role/PlacementController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

/// Placement and battle controller of a campaign level scene.
class CharacterPlacement : public PlacementController {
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
  };

  CharacterPlacement() = default;

  platform::Ref<platform::Animator> leftPanelAnimator;  ///< troop panel; bool "hide panel"
  platform::Ref<platform::Animator> endPanel;           ///< triggers "victory", "defeat"
  platform::Ref<platform::Animator> buttonsAnimator;    ///< placement buttons; bool "hide"
  platform::Ref<platform::Animator> gamePanel;          ///< in-battle panel; bool "show"
  platform::Ref<platform::Animator> grid;               ///< grid view; bool "show"
  platform::Ref<platform::Animator> transition;         ///< scene fade; trigger "fade"
  platform::Ref<platform::Animator> cameraAnimator;     ///< trigger "shake"
  platform::Ref<platform::GameObject> characterPanel;   ///< parent of the troop buttons
  platform::Ref<platform::GameObject> button;           ///< troop button template
  platform::Ref<platform::GameObject> indicator;        ///< indicator tile template "Indicator"
  platform::Ref<platform::GameObject> characterStatsPanel;
  platform::Ref<platform::GameObject> topDownMapPanel;
  platform::Ref<platform::GameObject> gridCell;  ///< grid view cell template
  platform::Ref<platform::GameObject> gridButton;
  platform::Ref<platform::ui::Image> eraseButton;
  platform::Ref<platform::ui::Image> statsButton;
  platform::Ref<platform::ui::Image> topDownButton;
  platform::Ref<platform::ui::Image> battleIndicator;  ///< battle bar, fill 0 … 1
  platform::Ref<platform::ui::Text> statsName;
  platform::Ref<platform::ui::Text> statsDamage;
  platform::Ref<platform::ui::Text> statsHealth;
  platform::Ref<platform::ui::Text> statsRange;
  platform::Ref<platform::ui::Text> statsSpeed;
  platform::Ref<platform::ui::Text> coinsText;
  platform::Ref<platform::ui::Text> levelInfo;
  platform::Ref<platform::ui::Text> gridButtonText;
  platform::Ref<platform::ui::Dropdown> speedSetting;
  platform::Ref<platform::Transform> gridPanel;  ///< parent of the grid view cells
  platform::Ref<platform::Transform> gridArrow;
  int gemsReward = 40;  ///< upper bound of the victory gems, then the amount won
  platform::Ref<platform::ui::Text> gemsTextReward;
  platform::Ref<platform::ui::Button> rewardButton;
  std::vector<Troop> troops;
  int selected = 0;
  platform::Ref<platform::GameObject> currentDemoCharacter;  ///< or the erase cursor
  int rotation = -90;                                        ///< yaw of placed units, degrees
  std::vector<platform::Ref<platform::GameObject>> placedUnits;
  bool erasing = false;
  platform::Color eraseStartColor{1.0f};
  int coins = 0;
  bool battleStarted = false;
  bool erasingUsingKey = false;
  std::shared_ptr<LevelData> levelData;
  bool characterStats = false;  ///< the stats view is the shown view
  platform::Vec3 gridCenter{0.0f};
  platform::Ref<platform::GameObject> border;
  bool mobile = false;
  int gridSize = 0;  ///< cells per side: twice LevelData.gridSize
  float timeScaleAfterPause = 1.0f;
  int countEnemys = 0;
  int countKnight = 0;

  template <class V>
  void visit(V& v) {
    v("leftPanelAnimator", leftPanelAnimator);
    v("endPanel", endPanel);
    v("buttonsAnimator", buttonsAnimator);
    v("gamePanel", gamePanel);
    v("grid", grid);
    v("transition", transition);
    v("cameraAnimator", cameraAnimator);
    v("characterPanel", characterPanel);
    v("button", button);
    v("indicator", indicator);
    v("characterStatsPanel", characterStatsPanel);
    v("topDownMapPanel", topDownMapPanel);
    v("gridCell", gridCell);
    v("gridButton", gridButton);
    v("eraseButton", eraseButton);
    v("statsButton", statsButton);
    v("topDownButton", topDownButton);
    v("battleIndicator", battleIndicator);
    v("statsName", statsName);
    v("statsDamage", statsDamage);
    v("statsHealth", statsHealth);
    v("statsRange", statsRange);
    v("statsSpeed", statsSpeed);
    v("coinsText", coinsText);
    v("levelInfo", levelInfo);
    v("gridButtonText", gridButtonText);
    v("speedSetting", speedSetting);
    v("gridPanel", gridPanel);
    v("gridArrow", gridArrow);
    v("gemsReward", gemsReward);
    v("gemsTextReward", gemsTextReward);
    v("rewardButton", rewardButton);
    v("troops", troops);
    v("selected", selected);
    v("currentDemoCharacter", currentDemoCharacter);
    v("rotation", rotation);
    v("placedUnits", placedUnits);
    v("erasing", erasing);
    v("eraseStartColor", eraseStartColor);
    v("coins", coins);
    v("battleStarted", battleStarted);
    v("erasingUsingKey", erasingUsingKey);
    v("levelData", levelData);
    v("characterStats", characterStats);
    v("gridCenter", gridCenter);
    v("border", border);
    v("mobile", mobile);
    v("gridSize", gridSize);
    v("timeScaleAfterPause", timeScaleAfterPause);
    v("countEnemys", countEnemys);
    v("countKnight", countKnight);
  }

  // Grid.
  /// The grid border of small cubes on the ground.
  void createBorder();
  /// The grid view: one cell per grid cell under gridPanel.
  void initializeGrid();
  /// An indicator tile in `color` (the erase cursor while erasing).
  platform::GameObject& newTile(const platform::Color& color);
  int positionToGridIndex(const platform::Vec3& position) const;
  platform::Vec3 gridIndexToPosition(int index);
  bool withinGrid(const platform::Vec3& position) const;
  /// The grid button: flips the grid view (the troop panel in mobile mode).
  void showGrid();
  /// A grid view cell the pointer entered: erase what stands there, or place.
  void gridClick(int clickedIndex, platform::GameObject& cell);

  // Placing and erasing.
  /// The pointed ground point (snapped), or the zero vector off the battle ground or over the UI.
  platform::Vec3 getPosition();
  bool canPlace(const platform::Vec3& position, bool placingGridCell);
  void placeUnit(const platform::Vec3& position, bool placingGridCell);
  platform::GameObject* unitsInRange(const platform::Vec3& position);
  void updateRotation(platform::GameObject& unit);
  void eraseUnit(const platform::Vec3& position, bool clearing, bool erasingGridCell);
  /// The erase button and the erase key: flips erase mode.
  void erasingMode();
  /// Roster index of a placed unit by its template's name; 0 when none matches.
  int unitIndex(const platform::GameObject& unit) const;
  /// A new demo character of the selected troop.
  void changeDemo();
  /// The clear button: erases every placed unit with a refund and shakes the camera.
  void clear();
  void disableUnit(platform::GameObject& unit) override;
  void enableUnit(platform::GameObject& unit) override;
  /// Scales a placed unit's damage, health and speed by the selected troop's level.
  void setLevelStats(platform::GameObject& troop);
  static float calculatePowerwitLevel(float power, int level);
  static float calculateSpeedwitLevel(float power, int level);

  // Troop panel.
  platform::Sequence addCharacterButtons();
  void selectTroop(int index) override;
  void switchPanelContent(bool statsButtonActive);
  void setStats(int index);
  void showHideLeftPanel();
  void GetTroopsLevels();

  // Battle.
  void CountRemeningKnight();
  void CountRemeningEnemys();
  void removedBugedTroop();
  /// The start button: brings both armies to life when at least one unit is placed.
  void startBattle();
  platform::Sequence battleUI();
  float BattleStatus();
  void winGame();
  void endGame();
  /// The speed dropdown's value change; reads the dropdown's value, not `v`.
  void setSpeed(int v);
  void enableSpeedOptions();
  void disableSpeedOptions(bool enable);
  void nextLevel();
  platform::Sequence openLevel();
  void reloadScene();
  void menu();

  // Ads.
  void SetDelegates();
  void InitializeSdk();
  void checkRewardIsAvailable();
  void whatchRewarded();
  void addGems();

  /// The grid geometry of this controller.
  PlacementGrid placementGrid() const { return {gridSize, gridCenter}; }
  /// Name of the scene loaded after the last level.
  static constexpr const char* kEndScreen = "End screen";

  // The role.
  PlacementKind kind() const override { return mode_.kind; }
  platform::Animator* gridView() const override { return grid.get(); }
  platform::Animator* troopPanel() const override { return leftPanelAnimator.get(); }
  bool mobileMode() const override { return mobile; }
  std::shared_ptr<LevelData> levelAsset() const override { return levelData; }
  const std::vector<Troop>& roster() const override { return troops; }

 protected:
  explicit CharacterPlacement(const Mode& mode) : mode_(mode) {}

  void awake() override;
  void start() override;
  void update() override;

 private:
  void updateBattle();
  void updatePlacement();
  /// The rules' view of this controller right now.
  PlacementContext makeContext();
  const Troop* selectedTroop() const;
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

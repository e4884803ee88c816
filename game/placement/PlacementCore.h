#pragma once
// What every placement controller is made of: the grid view and its cells, the troop panel, the
// unit switches, the head counts, the battle bar, the battle's start and end on the interface,
// the speed setting and the ways out of the scene. The campaign controller and the sandbox build
// on it and differ where their rules differ (placing, erasing, the budget, the start, the
// victory); the hooks below are those differences.

#include <memory>
#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "game/placement/PlacementGrid.h"
#include "game/role/PlacementController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

/// The parts and operations every placement controller shares.
class PlacementCore : public PlacementController {
 public:
  platform::Ref<platform::Animator> leftPanelAnimator;  ///< troop panel; bool "hide panel"
  platform::Ref<platform::Animator> endPanel;           ///< triggers "victory", "defeat"
  platform::Ref<platform::Animator> buttonsAnimator;    ///< placement buttons; bool "hide"
  platform::Ref<platform::Animator> gamePanel;          ///< in-battle panel; bool "show"
  platform::Ref<platform::Animator> grid;               ///< grid view; bool "show"
  platform::Ref<platform::Animator> transition;         ///< scene fade; trigger "fade"
  platform::Ref<platform::GameObject> characterPanel;   ///< parent of the troop buttons
  platform::Ref<platform::GameObject> button;           ///< troop button template
  platform::Ref<platform::GameObject> characterStatsPanel;
  platform::Ref<platform::GameObject> topDownMapPanel;
  platform::Ref<platform::GameObject> gridCell;  ///< grid view cell template
  platform::Ref<platform::GameObject> gridButton;
  platform::Ref<platform::ui::Image> statsButton;
  platform::Ref<platform::ui::Image> topDownButton;
  platform::Ref<platform::ui::Image> battleIndicator;  ///< battle bar, fill 0 … 1
  platform::Ref<platform::ui::Text> statsName;
  platform::Ref<platform::ui::Text> statsDamage;
  platform::Ref<platform::ui::Text> statsHealth;
  platform::Ref<platform::ui::Text> statsRange;
  platform::Ref<platform::ui::Text> statsSpeed;
  platform::Ref<platform::ui::Text> levelInfo;
  platform::Ref<platform::ui::Text> gridButtonText;
  platform::Ref<platform::ui::Dropdown> speedSetting;
  platform::Ref<platform::Transform> gridPanel;  ///< parent of the grid view cells
  std::vector<Troop> troops;
  int selected = 0;
  int rotation = -90;  ///< yaw of the player's placed units, degrees
  std::vector<platform::Ref<platform::GameObject>> placedUnits;
  bool erasing = false;
  bool battleStarted = false;
  std::shared_ptr<LevelData> levelData;
  bool characterStats = false;  ///< the stats view is the shown view
  platform::Vec3 gridCenter{0.0f};
  bool mobile = false;
  int gridSize = 0;  ///< cells per side
  float timeScaleAfterPause = 1.0f;
  int countEnemys = 0;
  int countKnight = 0;

  /// The shared fields, for the visit of each controller.
  template <class V>
  void visitCore(V& v) {
    v("leftPanelAnimator", leftPanelAnimator);
    v("endPanel", endPanel);
    v("buttonsAnimator", buttonsAnimator);
    v("gamePanel", gamePanel);
    v("grid", grid);
    v("transition", transition);
    v("characterPanel", characterPanel);
    v("button", button);
    v("characterStatsPanel", characterStatsPanel);
    v("topDownMapPanel", topDownMapPanel);
    v("gridCell", gridCell);
    v("gridButton", gridButton);
    v("statsButton", statsButton);
    v("topDownButton", topDownButton);
    v("battleIndicator", battleIndicator);
    v("statsName", statsName);
    v("statsDamage", statsDamage);
    v("statsHealth", statsHealth);
    v("statsRange", statsRange);
    v("statsSpeed", statsSpeed);
    v("levelInfo", levelInfo);
    v("gridButtonText", gridButtonText);
    v("speedSetting", speedSetting);
    v("gridPanel", gridPanel);
    v("troops", troops);
    v("selected", selected);
    v("rotation", rotation);
    v("placedUnits", placedUnits);
    v("erasing", erasing);
    v("battleStarted", battleStarted);
    v("levelData", levelData);
    v("characterStats", characterStats);
    v("gridCenter", gridCenter);
    v("mobile", mobile);
    v("gridSize", gridSize);
    v("timeScaleAfterPause", timeScaleAfterPause);
    v("countEnemys", countEnemys);
    v("countKnight", countKnight);
  }

  // Grid.
  int positionToGridIndex(const platform::Vec3& position) const;
  /// The ground point of cell `index` of the grid being edited; the zero vector without ground.
  platform::Vec3 gridIndexToPosition(int index);
  /// Inside the grid being edited (always true with the grid off).
  bool withinGrid(const platform::Vec3& position) const;
  /// The grid button: flips the grid view (the troop panel in mobile mode).
  void showGrid();
  /// A grid view cell the pointer entered: erase what stands there, or place.
  void gridClick(int clickedIndex, platform::GameObject& cell);
  /// Places a unit of the selected troop at `position` if the rules allow it.
  virtual void placeUnit(const platform::Vec3& position, bool placingGridCell) = 0;
  /// Erases the unit at `position` if the rules allow it.
  virtual void eraseUnit(const platform::Vec3& position, bool clearing, bool erasingGridCell) = 0;

  // Units.
  void disableUnit(platform::GameObject& unit) override;
  void enableUnit(platform::GameObject& unit) override;
  /// Scales a placed unit's damage, health and speed by the selected troop's level.
  void setLevelStats(platform::GameObject& troop);
  static float calculatePowerwitLevel(float power, int level);
  static float calculateSpeedwitLevel(float power, int level);
  /// Roster index of a placed unit by its template's name; 0 when none matches.
  int unitIndex(const platform::GameObject& unit) const;

  // Troop panel.
  platform::Sequence addCharacterButtons();
  void selectTroop(int index) override;
  void switchPanelContent(bool statsButtonActive);
  void setStats(int index);
  /// Flips the troop panel (and in mobile mode the grid view with it).
  virtual void showHideLeftPanel();
  void GetTroopsLevels();

  // Battle.
  void CountRemeningKnight();
  void CountRemeningEnemys();
  void removedBugedTroop();
  platform::Sequence battleUI();
  float BattleStatus();
  virtual void winGame() = 0;
  void endGame();
  /// The speed dropdown's value change; reads the dropdown's value, not `v`.
  void setSpeed(int v);
  void enableSpeedOptions();
  void disableSpeedOptions(bool enable);
  void reloadScene();
  void menu();

  /// The grid geometry being edited.
  PlacementGrid placementGrid() const { return {gridSize, gridCenter}; }
  /// Name of the scene that closes an event or the campaign.
  static constexpr const char* kEndScreen = "End screen";

  // The role.
  platform::Animator* gridView() const override { return grid.get(); }
  platform::Animator* troopPanel() const override { return leftPanelAnimator.get(); }
  bool mobileMode() const override { return mobile; }
  std::shared_ptr<LevelData> levelAsset() const override { return levelData; }
  const std::vector<Troop>& roster() const override { return troops; }

 protected:
  // Where the controllers differ.
  /// Troop `index` is locked by the progress (its button shows the lock).
  virtual bool troopLocked(int index) const;
  /// The troop buttons show the cost label.
  virtual bool showsTroopCost() const { return true; }
  /// The last troop button is in.
  virtual void troopPanelReady() {}
  /// A troop was chosen (after the outline, `selected` and `erasing`, before the stats).
  virtual void troopChosen() {}
  /// The troop panel came back outside mobile mode.
  virtual void troopPanelShown() {}
  /// The grid view's "show" flag follows the troop panel (touch devices).
  virtual bool gridFollowsPanel() const { return mobile; }
  /// The player's side was wiped out: the end panel shows the defeat.
  virtual void loseGame();
  /// Registers the ad handlers and initialises the ad service (after the privacy flags).
  virtual void setUpAds() = 0;

  /// The scene start every controller runs: frame rate and screen sleep, the ad privacy flags and
  /// setUpAds, troop levels, the troop panel, the map view, troop 0's stats and the head-count and
  /// sweep timers.
  void startPlacement();
  /// The battle half of the per-frame update: the outcome at the first empty head count, then the
  /// battle bar.
  void updateBattle();
  /// The interface gives way to the battle and the battle runs.
  void beginBattle();
  /// The selected troop, or nullptr.
  const Troop* selectedTroop() const;
  /// An inert unit of the selected troop at `position`, scaled by its level; nullptr when no troop
  /// with a unit template is selected.
  platform::GameObject* instantiateSelectedTroop(const platform::Vec3& position);
  /// Gems a victory paid, for the run's outcome line.
  virtual int victoryGems() const { return 0; }
  /// Fills the grid view with one cell per grid cell (then `marker` behind them); entering a cell
  /// calls gridClick.
  void buildGridView(platform::Transform* marker);
  /// Brings the scene's colliders into the physics world before the creation step casts rays.
  void prepareGround();
};

}  // namespace game

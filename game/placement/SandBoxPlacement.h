#pragma once
// The sandbox's controller: the player builds both armies from the whole roster, free of charge,
// on two mirrored 12 × 12 grids that one grid view edits in turn (the switch button changes the
// edited army), then watches them fight. Units of the enemy army are tinted red and fight for the
// "Enemy" side; the player's are tinted blue. Everything it shares with the campaign controller
// comes from PlacementCore; units are placed and erased through the grid view only.

#include <vector>

#include "game/placement/PlacementCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace game {

/// Placement and battle controller of the sandbox scene.
class SandBoxPlacement : public PlacementCore {
 public:
  /// Cells per side of each of the two grids.
  static constexpr int kGridSize = 12;
  /// A unit closer than this to a point occupies it, world units.
  static constexpr float kCheckRange = 1.9f;

  SandBoxPlacement() { mobile = true; }

  platform::Ref<platform::Transform> gridArrowAliates;  ///< shown while the player's army is edited
  platform::Ref<platform::Transform> gridArrowEnemys;   ///< shown while the enemy army is edited
  platform::Ref<platform::ui::Button> gridSwitchButton;  ///< switches the edited army
  int enemyRotation = 90;                                ///< yaw of the enemy army's units, degrees
  std::vector<platform::Ref<platform::GameObject>> placedEnemyUnits;
  platform::Vec3 gridCenterAliantes{0.0f};
  platform::Vec3 gridCenterEnemys{0.0f};
  platform::Ref<platform::GameObject> borderAliates;
  platform::Ref<platform::GameObject> borderEnemy;
  bool enemyArmySelected = false;  ///< the enemy army is the one being edited

  template <class V>
  void visit(V& v) {
    visitCore(v);
    v("gridArrowAliates", gridArrowAliates);
    v("gridArrowEnemys", gridArrowEnemys);
    v("gridSwitchButton", gridSwitchButton);
    v("enemyRotation", enemyRotation);
    v("placedEnemyUnits", placedEnemyUnits);
    v("gridCenterAliantes", gridCenterAliantes);
    v("gridCenterEnemys", gridCenterEnemys);
    v("borderAliates", borderAliates);
    v("borderEnemy", borderEnemy);
    v("enemyArmySelected", enemyArmySelected);
  }

  // Grid.
  /// A grid border around `gridCenterSelected`.
  platform::GameObject& createBorder(const platform::Vec3& gridCenterSelected);
  /// The grid view (144 cells), then the enemy marker and the player's marker behind them.
  void initializeGrid();
  /// The switch button: edits the other army.
  void toggleArmy();
  /// Hides every cell's troop picture; shows a rewarded ad when one is loaded.
  void clearGrid();
  /// Shows in the grid view the troops standing on the grid being edited.
  void fillGridWithArray();
  /// Places a unit of the selected troop on every free cell of the grid being edited (big battles
  /// in two clicks: fill one grid, switch, fill the other).
  void fillGrid();

  // Placing and erasing.
  virtual bool canPlace(const platform::Vec3& position, bool placingGridCell);
  void placeUnit(const platform::Vec3& position, bool placingGridCell) override;
  /// The first unit of the scene (either side) closer than 1.9 to `position`, or nullptr.
  platform::GameObject* unitsInRange(const platform::Vec3& position);
  void updateRotation(platform::GameObject& unit);
  void eraseUnit(const platform::Vec3& position, bool clearing, bool erasingGridCell) override;
  /// Tints a unit's first renderer red (enemy army edited) or blue.
  void ChangeMaterialColor(platform::GameObject& unit);
  void convertInEnemyUnit(platform::GameObject& unit);
  void convertInKnightUnit(platform::GameObject& unit);
  /// Only flips `erasing`.
  void erasingMode();
  /// The clear button: erases the edited army's units, without refund.
  void clear();

  // Battle.
  /// The start button: refused unless both armies have a unit.
  void startBattle();
  void winGame() override;

  // Ads.
  /// The initialisation handler and the silent interstitial handler; no rewarded handler.
  void SetDelegates();
  void InitializeSdk();

  PlacementKind kind() const override { return PlacementKind::Sandbox; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

  bool troopLocked(int) const override { return false; }
  bool showsTroopCost() const override { return false; }
  void setUpAds() override;
  /// Switching armies shows a rewarded ad when one is loaded.
  virtual bool switchShowsAd() const { return true; }
  /// A unit of `troop` was just made for the edited army (before it is tinted and converted).
  virtual void unitPlaced(const Troop&) {}
  /// `unit` of the edited army is about to be erased.
  virtual void unitErasing(const platform::GameObject&) {}
  /// The list of the army being edited.
  std::vector<platform::Ref<platform::GameObject>>& editedArmy();
  /// Number of grid view cells (the panel's children less the two markers).
  int cellCount() const;
};

}  // namespace game

#include "game/placement/SandBoxPlacement.h"

#include <algorithm>

#include "game/battle/EnemyArmy.h"
#include "game/battle/Unit.h"
#include "game/placement/BattleWatch.h"
#include "game/placement/DemoCharacter.h"
#include "game/placement/GridBuilder.h"
#include "game/placement/PlacementRules.h"
#include "game/rewards/AdFlow.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/services/AdService.h"
#include "platform/ui/Image.h"
#include "spdlog/spdlog.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

namespace {

constexpr platform::Color kSwitchToPlayer{0.15f, 0.35f, 0.75f, 1.0f};
constexpr platform::Color kSwitchToEnemy{0.7f, 0.2f, 0.16f, 1.0f};

void setShown(platform::Transform* marker, bool shown) {
  if (marker) marker->gameObject().setActive(shown);
}

}  // namespace

// --- creation and scene start -----------------------------------------------------------------

void SandBoxPlacement::awake() {
  platform::Scene& s = scene();
  levelData = platform::Resources::instance().load<LevelData>(kCampaignLevelData);
  if (!levelData) {
    spdlog::error("SandBoxPlacement: the resource \"{}\" is missing or not level data",
                  kCampaignLevelData);
    return;
  }
  // The sandbox is edited through the grid view on every device.
  if (platform::ui::Text* label = gridButtonText.get()) label->text = "3D view";
  if (platform::Animator* view = grid.get()) view->setBool("show", true);
  gridSize = kGridSize;
  if (const EnemyArmy* army = s.findObjectOfType<EnemyArmy>())
    gridCenterEnemys = army->transform().position();
  gridCenterAliantes = {-gridCenterEnemys.x, gridCenterEnemys.y, gridCenterEnemys.z};
  gridCenter = gridCenterAliantes;
  prepareGround();
  borderAliates.reset(&createBorder(gridCenterAliantes));
  borderEnemy.reset(&createBorder(gridCenterEnemys));
  initializeGrid();
}

void SandBoxPlacement::start() {
  if (!levelData) return;
  startPlacement();
}

void SandBoxPlacement::update() {
  if (levelData) updateBattle();
}

void SandBoxPlacement::setUpAds() {
  SetDelegates();
  InitializeSdk();
}

void SandBoxPlacement::SetDelegates() {
  platform::AdService& ads = platform::AdService::instance();
  ads.setInitializationHandler(&AdFlow::onInitialized);
  const platform::Ref<SandBoxPlacement> self(this);
  ads.setInterstitialHandler(AdFlow::silentInterstitialHandler(
      [self] {
        if (SandBoxPlacement* c = self.get()) platform::Time::timeScale = c->timeScaleAfterPause;
      },
      [self] {
        if (SandBoxPlacement* c = self.get()) {
          c->disableSpeedOptions(false);
          if (platform::ui::Dropdown* speed = c->speedSetting.get()) speed->hide();
        }
      }));
}

void SandBoxPlacement::InitializeSdk() {
  AdFlow::InitializeSdk();
}

// --- grid -------------------------------------------------------------------------------------

GameObject& SandBoxPlacement::createBorder(const Vec3& gridCenterSelected) {
  return GridBuilder::createBorder(scene(), PlacementGrid{gridSize, gridCenterSelected},
                                   levelData->borderColor);
}

void SandBoxPlacement::initializeGrid() {
  buildGridView(nullptr);
  const int cells = gridSize * gridSize;
  // Past the end puts a child last: the cells first, then the enemy marker, then the player's.
  if (platform::Transform* marker = gridArrowEnemys.get()) marker->setSiblingIndex(cells + 1);
  if (platform::Transform* marker = gridArrowAliates.get()) marker->setSiblingIndex(cells + 2);
}

int SandBoxPlacement::cellCount() const {
  const platform::Transform* panel = gridPanel.get();
  return panel ? std::max(0, panel->childCount() - 2) : 0;
}

void SandBoxPlacement::toggleArmy() {
  enemyArmySelected = !enemyArmySelected;
  clearGrid();
  platform::ui::Image* switchImage =
      gridSwitchButton ? gridSwitchButton->getComponent<platform::ui::Image>() : nullptr;
  if (enemyArmySelected) {
    gridCenter = gridCenterEnemys;
    setShown(gridArrowAliates.get(), false);
    setShown(gridArrowEnemys.get(), true);
    if (switchImage) switchImage->color = kSwitchToPlayer;
  } else {
    gridCenter = gridCenterAliantes;
    setShown(gridArrowAliates.get(), true);
    setShown(gridArrowEnemys.get(), false);
    if (switchImage) switchImage->color = kSwitchToEnemy;
  }
  fillGridWithArray();
}

void SandBoxPlacement::clearGrid() {
  if (platform::Transform* panel = gridPanel.get()) {
    for (int i = 0; i < cellCount(); ++i)
      GridBuilder::hidePicture(*panel, i);
  }
  if (!switchShowsAd()) return;
  // What the ad pays is the business of the rewarded handler registered last.
  platform::AdService& ads = platform::AdService::instance();
  if (ads.isRewardedAdLoaded()) ads.showRewardedAd();
}

void SandBoxPlacement::fillGridWithArray() {
  platform::Transform* panel = gridPanel.get();
  if (!panel) return;
  for (int i = 0; i < cellCount(); ++i) {
    const Vec3 p = gridIndexToPosition(i);
    if (p == Vec3(0.0f)) continue;
    const GameObject* unit = unitsInRange(p);
    const Unit* behaviour = unit ? unit->getComponent<Unit>() : nullptr;
    if (!behaviour) continue;
    // Troops are told apart by the name of their ragdoll template.
    const GameObject* ragdoll = behaviour->ragdoll.get();
    for (const Troop& troop : troops) {
      const GameObject* unitTemplate = troop.deployableTroops.get();
      const Unit* templateUnit = unitTemplate ? unitTemplate->getComponent<Unit>() : nullptr;
      const GameObject* templateRagdoll = templateUnit ? templateUnit->ragdoll.get() : nullptr;
      if (ragdoll && templateRagdoll && templateRagdoll->name == ragdoll->name) {
        GridBuilder::showPicture(*panel, i, troop.buttonImage);
        break;
      }
    }
  }
}

void SandBoxPlacement::fillGrid() {
  for (int i = 0; i < cellCount(); ++i) {
    const Vec3 p = gridIndexToPosition(i);
    if (p != Vec3(0.0f)) placeUnit(p, true);
  }
}

// --- placing and erasing ----------------------------------------------------------------------

GameObject* SandBoxPlacement::unitsInRange(const Vec3& position) {
  return PlacementRules::unitsInRange(scene(), position, kCheckRange, nullptr);
}

bool SandBoxPlacement::canPlace(const Vec3& position, bool placingGridCell) {
  if (unitsInRange(position) || !withinGrid(position)) return false;
  if (placingGridCell) return true;
  if (PlacementRules::pointerOverUi(scene())) return false;
  return PlacementRules::cameraDistance(scene(), position) <=
         static_cast<float>(levelData->placeRange);
}

void SandBoxPlacement::placeUnit(const Vec3& position, bool placingGridCell) {
  const Troop* troop = selectedTroop();
  if (!troop || !troop->deployableTroops || !canPlace(position, placingGridCell)) return;
  GameObject& unit = *instantiateSelectedTroop(position);
  updateRotation(unit);
  unitPlaced(*troop);
  ChangeMaterialColor(unit);
  if (enemyArmySelected) {
    convertInEnemyUnit(unit);
  } else {
    convertInKnightUnit(unit);
  }
  editedArmy().emplace_back(&unit);
  if (platform::Transform* panel = gridPanel.get(); panel && levelData->grid)
    GridBuilder::showPicture(*panel, positionToGridIndex(position), troop->buttonImage);
}

void SandBoxPlacement::updateRotation(GameObject& unit) {
  // The two armies face each other.
  DemoCharacter::updateRotation(unit, enemyArmySelected ? enemyRotation : rotation);
}

void SandBoxPlacement::eraseUnit(const Vec3& position, bool clearing, bool erasingGridCell) {
  GameObject* unit = unitsInRange(position);
  // Names of placed units end in "(Clone)".
  if (!unit || unit->name.size() <= 7) return;
  if (!clearing && !erasingGridCell && PlacementRules::pointerOverUi(scene())) return;
  unitErasing(*unit);
  if (!clearing) {
    std::erase_if(editedArmy(), [unit](const platform::Ref<GameObject>& r) { return r == unit; });
  }
  scene().destroy(unit);
  if (platform::Transform* panel = gridPanel.get())
    GridBuilder::hidePicture(*panel, positionToGridIndex(position));
}

void SandBoxPlacement::ChangeMaterialColor(GameObject& unit) {
  auto* renderer = unit.getComponentInChildren<platform::MeshRenderer>(true);
  if (!renderer) return;
  for (auto& slot : renderer->materials.edit()) {
    platform::Color& c = slot.color;
    c = enemyArmySelected ? platform::Color{c.r + 0.45f, c.g, c.b - 0.15f, 1.0f}
                          : platform::Color{c.r - 0.15f, c.g, c.b + 0.45f, 1.0f};
  }
}

void SandBoxPlacement::convertInEnemyUnit(GameObject& unit) {
  unit.setTag(BattleWatch::kEnemy);
  if (Unit* behaviour = unit.getComponent<Unit>()) behaviour->attackTag = BattleWatch::kKnight;
}

void SandBoxPlacement::convertInKnightUnit(GameObject& unit) {
  unit.setTag(BattleWatch::kKnight);
  if (Unit* behaviour = unit.getComponent<Unit>()) behaviour->attackTag = BattleWatch::kEnemy;
}

void SandBoxPlacement::erasingMode() {
  erasing = !erasing;
}

void SandBoxPlacement::clear() {
  // With `clearing` set the erase leaves the list alone, so it can be walked.
  std::vector<platform::Ref<GameObject>>& army = editedArmy();
  for (const platform::Ref<GameObject>& ref : army) {
    if (GameObject* unit = ref.get()) eraseUnit(unit->transform().position(), true, false);
  }
  army.clear();
}

std::vector<platform::Ref<GameObject>>& SandBoxPlacement::editedArmy() {
  return enemyArmySelected ? placedEnemyUnits : placedUnits;
}

// --- battle -----------------------------------------------------------------------------------

void SandBoxPlacement::startBattle() {
  CountRemeningKnight();
  CountRemeningEnemys();
  if (countKnight < 1 || countEnemys < 1) return;
  for (const auto* army : {&placedUnits, &placedEnemyUnits}) {
    for (const platform::Ref<GameObject>& ref : *army) {
      if (GameObject* unit = ref.get()) enableUnit(*unit);
    }
  }
  beginBattle();
  for (platform::Ref<GameObject>* outline : {&borderAliates, &borderEnemy}) {
    if (GameObject* border = outline->get()) scene().destroy(border);
  }
}

void SandBoxPlacement::winGame() {
  if (platform::Animator* panel = endPanel.get()) panel->setTrigger("victory");
}

}  // namespace game

#include "game/placement/CharacterPlacement.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "game/battle/EnemyArmy.h"
#include "game/battle/Unit.h"
#include "game/camera/CamJoystick.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/LevelScaling.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "game/placement/BattleOutcome.h"
#include "game/placement/BattleWatch.h"
#include "game/placement/DemoCharacter.h"
#include "game/placement/DropDownController.h"
#include "game/placement/GridBuilder.h"
#include "game/placement/TroopPanel.h"
#include "game/placement/UnitActivation.h"
#include "game/rewards/AdFlow.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/services/AdService.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

namespace {

constexpr const char* kHidePanel = "hide panel";
constexpr const char* kShow = "show";
constexpr platform::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The erase key: held, it is erase mode.
constexpr platform::KeyCode kEraseKey = platform::KeyCode::X;

// An active touch joystick in the scene means mobile mode.
bool hasTouchJoystick(const platform::Scene& scene) {
  for (const CamJoystick* joystick : scene.findObjectsOfType<CamJoystick>()) {
    if (joystick->enabledSelf() && !joystick->gameObject().destroyRequested()) return true;
  }
  return false;
}

}  // namespace

// --- creation step and scene start ------------------------------------------------------------

void CharacterPlacement::awake() {
  platform::Scene& s = scene();
  levelData = platform::Resources::instance().load<LevelData>(mode_.levelAsset);
  if (!levelData) {
    spdlog::error("CharacterPlacement: the resource \"{}\" is missing or not level data",
                  mode_.levelAsset);
    return;
  }
  mobile = hasTouchJoystick(s);
  if (mobile) {
    // Changes the shared asset in memory only; it is never written back.
    levelData->grid = true;
    if (platform::ui::Text* label = gridButtonText.get()) label->text = "3D view";
    if (platform::Animator* view = grid.get()) view->setBool(kShow, true);
    if (platform::ui::Image* erase = eraseButton.get()) erase->gameObject().setActive(false);
  }
  gridSize = mode_.gridSize > 0 ? mode_.gridSize : 2 * levelData->gridSize;
  if (const EnemyArmy* army = s.findObjectOfType<EnemyArmy>()) {
    const Vec3 p = army->transform().position();
    gridCenter = {-p.x, p.y, p.z};
  }
  if (levelData->grid) {
    prepareGround();
    createBorder();
    initializeGrid();
    // Without a demo character the grid view is the way to place: it is open from the start.
    if (platform::Animator* view = grid.get(); view && !mode_.demoCharacter) {
      view->setBool(kShow, true);
      if (platform::ui::Text* label = gridButtonText.get()) label->text = "Default 3D Layout";
    }
  } else if (GameObject* toggle = gridButton.get()) {
    toggle->setActive(false);
  }
  if (!mode_.campaign) {
    if (platform::ui::Text* info = levelInfo.get()) info->text = mode_.eventInfo;
    return;
  }
  const int level = CrossSceneInformation::levelToLoad;
  if (level >= static_cast<int>(levelData->levels.size())) {
    platform::SceneManager::instance().loadScene(kEndScreen);
    return;
  }
  if (platform::ui::Text* info = levelInfo.get(); info && level >= 0)
    info->text = "Level " + std::to_string(level + 1) + " - " +
                 levelData->levels[static_cast<size_t>(level)].scene;
}

bool CharacterPlacement::levelValid() const {
  const int level = budgetLevel();
  return levelData && level >= 0 && level < static_cast<int>(levelData->levels.size());
}

int CharacterPlacement::budgetLevel() const {
  // An event plays one budget whichever campaign level came before.
  return mode_.campaign ? CrossSceneInformation::levelToLoad : 0;
}

void CharacterPlacement::start() {
  if (!levelValid()) return;
  startPlacement();
  if (const platform::ui::Image* erase = eraseButton.get()) eraseStartColor = erase->color;
  coins = mode_.coins >= 0 ? mode_.coins
                           : levelData->levels[static_cast<size_t>(budgetLevel())].playerCoins;
  showCoins();
  platform::invokeRepeating(*this, 1.5f, 2.0f, [this] { checkRewardIsAvailable(); });
}

void CharacterPlacement::update() {
  if (!levelValid()) return;
  updateBattle();
  updatePlacement();
}

// --- grid -------------------------------------------------------------------------------------

void CharacterPlacement::createBorder() {
  border.reset(&GridBuilder::createBorder(scene(), placementGrid(), levelData->borderColor));
}

void CharacterPlacement::initializeGrid() {
  buildGridView(gridArrow.get());
}

GameObject& CharacterPlacement::newTile(const platform::Color& color) {
  return DemoCharacter::newTile(scene(), *indicator.get(), color, erasing);
}

// --- placing and erasing ----------------------------------------------------------------------

PlacementContext CharacterPlacement::makeContext() {
  const Troop* troop = selectedTroop();
  return {scene(),         *levelData,
          placementGrid(), currentDemoCharacter.get(),
          coins,           troop ? troop->troopCosts : 0};
}

void CharacterPlacement::showCoins() {
  if (platform::ui::Text* text = coinsText.get()) text->text = std::to_string(coins);
}

void CharacterPlacement::destroyDemo() {
  if (GameObject* demo = currentDemoCharacter.get()) scene().destroy(demo);
  currentDemoCharacter.reset();
}

Vec3 CharacterPlacement::getPosition() {
  const auto point = PlacementRules::pointedGround(scene(), *levelData);
  GameObject* demo = currentDemoCharacter.get();
  if (!point) {
    if (demo && demo->activeSelf()) demo->setActive(false);
    return Vec3(0.0f);
  }
  if (demo && !demo->activeSelf()) demo->setActive(true);
  return *point;
}

bool CharacterPlacement::canPlace(const Vec3& position, bool placingGridCell) {
  return PlacementRules::canPlace(makeContext(), position, placingGridCell);
}

void CharacterPlacement::placeUnit(const Vec3& position, bool placingGridCell) {
  const Troop* troop = selectedTroop();
  if (!troop || !troop->deployableTroops || !canPlace(position, placingGridCell)) return;
  GameObject& unit = *instantiateSelectedTroop(position);
  updateRotation(unit);
  placedUnits.emplace_back(&unit);
  coins -= troop->troopCosts;
  showCoins();
  if (platform::Transform* panel = gridPanel.get(); panel && levelData->grid)
    GridBuilder::showPicture(*panel, positionToGridIndex(position), troop->buttonImage);
}

GameObject* CharacterPlacement::unitsInRange(const Vec3& position) {
  return PlacementRules::unitsInRange(scene(), position, levelData->checkRange,
                                      currentDemoCharacter.get());
}

void CharacterPlacement::updateRotation(GameObject& unit) {
  DemoCharacter::updateRotation(unit, rotation);
}

void CharacterPlacement::eraseUnit(const Vec3& position, bool clearing, bool erasingGridCell) {
  GameObject* unit = unitsInRange(position);
  // Names of placed units end in "(Clone)"; this spares the demo character.
  if (!unit || unit->name.size() <= 7 || unit->compareTag(BattleWatch::kEnemy)) return;
  if (!clearing && !erasingGridCell && PlacementRules::pointerOverUi(scene())) return;
  if (!clearing) {
    std::erase_if(placedUnits, [unit](const platform::Ref<GameObject>& r) { return r == unit; });
  }
  const int index = unitIndex(*unit);
  scene().destroy(unit);
  if (index >= 0 && index < static_cast<int>(troops.size()))
    coins += troops[static_cast<size_t>(index)].troopCosts;
  showCoins();
  if (platform::Transform* panel = gridPanel.get(); panel && levelData->grid)
    GridBuilder::hidePicture(*panel, positionToGridIndex(position));
}

void CharacterPlacement::erasingMode() {
  erasing = !erasing;
  if (!erasing) {
    if (mode_.demoCharacter) changeDemo();
    if (platform::ui::Image* erase = eraseButton.get()) erase->color = eraseStartColor;
    return;
  }
  destroyDemo();
  if (indicator && mode_.demoCharacter)
    currentDemoCharacter.reset(&newTile(levelData->removeColor));
  if (platform::ui::Image* erase = eraseButton.get()) erase->color = levelData->eraseButtonColor;
}

void CharacterPlacement::changeDemo() {
  destroyDemo();
  const Troop* troop = selectedTroop();
  const GameObject* unitTemplate = troop ? troop->deployableTroops.get() : nullptr;
  if (!unitTemplate) return;
  GameObject& demo = DemoCharacter::make(scene(), *unitTemplate, levelData->demoCharacterAlpha);
  if (indicator) DemoCharacter::attachTile(demo, newTile(levelData->tileColor));
  updateRotation(demo);
  currentDemoCharacter.reset(&demo);
}

void CharacterPlacement::clear() {
  // With `clearing` set the erase leaves the list alone, so it can be walked.
  for (const platform::Ref<GameObject>& ref : placedUnits) {
    if (GameObject* unit = ref.get()) eraseUnit(unit->transform().position(), true, false);
  }
  placedUnits.clear();
  if (platform::Animator* camera = cameraAnimator.get()) camera->setTrigger("shake");
}

void CharacterPlacement::updatePlacement() {
  if (mobile) return;
  platform::Animator* panel = leftPanelAnimator.get();
  if (panel && panel->gameObject().activeInHierarchy() && panel->getBool(kHidePanel)) {
    destroyDemo();
    return;
  }
  const platform::Input& input = platform::Input::instance();
  if (input.getKeyDown(kEraseKey) && !erasing) {
    erasingUsingKey = !erasingUsingKey;
    erasingMode();
  } else if (input.getKeyUp(kEraseKey) && erasingUsingKey) {
    erasingUsingKey = false;
    erasingMode();
  }
  if (!currentDemoCharacter) return;
  const Vec3 p = getPosition();
  GameObject& demo = *currentDemoCharacter.get();
  demo.transform().setPosition(p);
  if (!erasing) {
    if (input.getMouseButtonDown(1)) {
      rotation += levelData->rotationStep;
      updateRotation(demo);
    }
    if (input.getMouseButton(0) && p.x > 0.0f) placeUnit(p, false);
    DemoCharacter::paintTile(demo, PlacementRules::tileValid(makeContext(), p)
                                       ? levelData->tileColor
                                       : levelData->invalidPosition);
  } else if (input.getMouseButton(0) || erasingUsingKey) {
    eraseUnit(p, false, false);
  }
  DemoCharacter::keepIdle(demo);
}

// --- troop panel ------------------------------------------------------------------------------

bool CharacterPlacement::troopLocked(int index) const {
  return mode_.campaign && PlacementCore::troopLocked(index);
}

void CharacterPlacement::troopPanelReady() {
  if (!mobile && mode_.demoCharacter) changeDemo();
}

void CharacterPlacement::troopChosen() {
  if (!mobile && mode_.demoCharacter) changeDemo();
  if (platform::ui::Image* erase = eraseButton.get()) erase->color = kWhite;
}

void CharacterPlacement::troopPanelShown() {
  if (mode_.demoCharacter) changeDemo();
}

// --- battle -----------------------------------------------------------------------------------

void CharacterPlacement::startBattle() {
  CountRemeningKnight();
  if (countKnight < 1) return;
  for (const platform::Ref<GameObject>& ref : placedUnits) {
    if (GameObject* unit = ref.get()) enableUnit(*unit);
  }
  if (EnemyArmy* army = scene().findObjectOfType<EnemyArmy>()) army->startEnemies();
  beginBattle();
  if (GameObject* outline = border.get()) scene().destroy(outline);
  battleBegun();
}

void CharacterPlacement::winGame() {
  gemsReward = BattleWatch::drawReward(gemsReward);
  if (platform::ui::Text* text = gemsTextReward.get())
    text->text = "+" + std::to_string(gemsReward);
  if (platform::Animator* panel = endPanel.get()) panel->setTrigger("victory");
  // The unlock and its gems are one event: saved together or not at all.
  platform::PrefsStore::Batch victory(platform::PrefsStore::instance());
  if (mode_.campaign) BattleWatch::unlockNextLevel(CrossSceneInformation::levelToLoad);
  addGems();
}

void CharacterPlacement::nextLevel() {
  platform::startSequence(*this, openLevel());
}

platform::Sequence CharacterPlacement::openLevel() {
  if (platform::Animator* fade = transition.get()) fade->setTrigger("fade");
  co_await platform::wait(0.5f);
  if (!mode_.campaign) {
    platform::SceneManager::instance().loadScene(mode_.exitScene);
    co_return;
  }
  const int next = ++CrossSceneInformation::levelToLoad;
  if (next < static_cast<int>(levelData->levels.size())) {
    platform::SceneManager::instance().loadScene(
        levelData->levels[static_cast<size_t>(next)].scene);
  } else {
    platform::SceneManager::instance().loadScene(kEndScreen);
  }
}

// --- ads --------------------------------------------------------------------------------------

void CharacterPlacement::setUpAds() {
  SetDelegates();
  InitializeSdk();
}

void CharacterPlacement::SetDelegates() {
  AdFlow::SetDelegates(*this);
}

void CharacterPlacement::InitializeSdk() {
  AdFlow::InitializeSdk();
}

void CharacterPlacement::checkRewardIsAvailable() {
  AdFlow::checkRewardIsAvailable(rewardButton.get());
}

void CharacterPlacement::whatchRewarded() {
  AdFlow::whatchRewarded();
}

void CharacterPlacement::addGems() {
  AdFlow::addGems(gemsReward);
}

}  // namespace game

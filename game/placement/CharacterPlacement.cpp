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
constexpr const char* kHide = "hide";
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

// Colliders join the physics world when they are enabled, after every awake of a loading scene;
// the creation step casts rays at the ground, so the scene's colliders are brought in first.
void bringCollidersIntoWorld(platform::Scene& scene) {
  for (platform::Collider* collider : scene.findObjectsOfType<platform::Collider>()) {
    if (!collider->enabled() || collider->inWorld()) continue;
    collider->setEnabled(false);
    collider->setEnabled(true);
  }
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
  gridSize = 2 * levelData->gridSize;
  if (const EnemyArmy* army = s.findObjectOfType<EnemyArmy>()) {
    const Vec3 p = army->transform().position();
    gridCenter = {-p.x, p.y, p.z};
  }
  if (levelData->grid) {
    bringCollidersIntoWorld(s);
    createBorder();
    initializeGrid();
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
  platform::Time::targetFrameRate = 120;
  platform::Time::screenSleepAllowed = false;
  AdFlow::setPrivacyFlags();
  SetDelegates();
  InitializeSdk();
  if (const platform::ui::Image* erase = eraseButton.get()) eraseStartColor = erase->color;
  GetTroopsLevels();
  platform::startSequence(*this, addCharacterButtons());
  coins = levelData->levels[static_cast<size_t>(budgetLevel())].playerCoins;
  showCoins();
  // The map view is the one shown after the start.
  characterStats = true;
  switchPanelContent(false);
  if (GameObject* stats = characterStatsPanel.get()) stats->setActive(false);
  if (GameObject* map = topDownMapPanel.get()) map->setActive(true);
  if (!troops.empty()) setStats(0);
  platform::invokeRepeating(*this, 0.0f, 0.5f, [this] { CountRemeningEnemys(); });
  platform::invokeRepeating(*this, 0.0f, 0.5f, [this] { CountRemeningKnight(); });
  platform::invokeRepeating(*this, 2.5f, 3.5f, [this] { removedBugedTroop(); });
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
  platform::Transform* panel = gridPanel.get();
  const GameObject* cellTemplate = gridCell.get();
  if (!panel || !cellTemplate) return;
  GridBuilder::initializeGrid(
      *panel, *cellTemplate, gridArrow.get(), placementGrid(),
      [self = platform::Ref<CharacterPlacement>(this)](int index, GameObject& cell) {
        if (CharacterPlacement* placement = self.get()) placement->gridClick(index, cell);
      });
}

GameObject& CharacterPlacement::newTile(const platform::Color& color) {
  return DemoCharacter::newTile(scene(), *indicator.get(), color, erasing);
}

int CharacterPlacement::positionToGridIndex(const Vec3& position) const {
  return placementGrid().positionToGridIndex(position);
}

Vec3 CharacterPlacement::gridIndexToPosition(int index) {
  return GridBuilder::gridIndexToPosition(scene(), placementGrid(), index);
}

bool CharacterPlacement::withinGrid(const Vec3& position) const {
  return GridBuilder::withinGrid(levelData->grid, placementGrid(), position);
}

void CharacterPlacement::showGrid() {
  if (mobile) {
    showHideLeftPanel();
    return;
  }
  if (platform::ui::Text* label = gridButtonText.get())
    label->text = label->text == "Grid Layout" ? "Default 3D Layout" : "Grid Layout";
  if (platform::Animator* view = grid.get()) view->setBool(kShow, !view->getBool(kShow));
}

void CharacterPlacement::gridClick(int clickedIndex, GameObject& cell) {
  const Vec3 position = gridIndexToPosition(clickedIndex);
  if (GridBuilder::showsPicture(cell)) {
    eraseUnit(position, false, true);
  } else {
    placeUnit(position, true);
  }
}

// --- placing and erasing ----------------------------------------------------------------------

PlacementContext CharacterPlacement::makeContext() {
  const Troop* troop = selectedTroop();
  return {scene(),         *levelData,
          placementGrid(), currentDemoCharacter.get(),
          coins,           troop ? troop->troopCosts : 0};
}

const Troop* CharacterPlacement::selectedTroop() const {
  if (selected < 0 || selected >= static_cast<int>(troops.size())) return nullptr;
  return &troops[static_cast<size_t>(selected)];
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
  const GameObject* unitTemplate = troop ? troop->deployableTroops.get() : nullptr;
  if (!unitTemplate || !canPlace(position, placingGridCell)) return;
  GameObject& unit = scene().instantiate(*unitTemplate, position, platform::Quat(1, 0, 0, 0));
  setLevelStats(unit);
  disableUnit(unit);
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
    changeDemo();
    if (platform::ui::Image* erase = eraseButton.get()) erase->color = eraseStartColor;
    return;
  }
  destroyDemo();
  if (indicator) currentDemoCharacter.reset(&newTile(levelData->removeColor));
  if (platform::ui::Image* erase = eraseButton.get()) erase->color = levelData->eraseButtonColor;
}

int CharacterPlacement::unitIndex(const GameObject& unit) const {
  const std::string& name = unit.name;
  const std::string base = name.size() > 7 ? name.substr(0, name.size() - 7) : std::string();
  for (size_t i = 0; i < troops.size(); ++i) {
    const GameObject* unitTemplate = troops[i].deployableTroops.get();
    if (unitTemplate && unitTemplate->name == base) return static_cast<int>(i);
  }
  return 0;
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

void CharacterPlacement::disableUnit(GameObject& unit) {
  UnitActivation::disableUnit(unit);
}

void CharacterPlacement::enableUnit(GameObject& unit) {
  UnitActivation::enableUnit(unit);
}

void CharacterPlacement::setLevelStats(GameObject& troop) {
  const Troop* entry = selectedTroop();
  const int level = entry ? entry->level : 0;
  if (Unit* unit = troop.getComponent<Unit>()) {
    unit->damage = calculatePowerwitLevel(unit->damage, level);
    unit->lives = calculatePowerwitLevel(unit->lives, level);
  }
  if (auto* agent = troop.getComponent<platform::NavMeshAgent>())
    agent->speed = calculateSpeedwitLevel(agent->speed, level);
}

float CharacterPlacement::calculatePowerwitLevel(float power, int level) {
  return LevelScaling::calculatePowerwitLevel(power, level);
}

float CharacterPlacement::calculateSpeedwitLevel(float power, int level) {
  return LevelScaling::calculateSpeedwitLevel(power, level);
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

platform::Sequence CharacterPlacement::addCharacterButtons() {
  const int count = static_cast<int>(troops.size());
  for (int i = 0; i < count; ++i) {
    const GameObject* buttonTemplate = button.get();
    if (buttonTemplate && characterPanel) {
      const int progress = readStoredInt(platform::PrefsStore::instance(), StoreKeys::kLevel);
      Troop& troop = troops[static_cast<size_t>(i)];
      GameObject& made =
          TroopPanel::makeButton(scene(), *buttonTemplate, characterPanel->transform(), i, troop,
                                 levelData->buttonHighlight, i == 0,
                                 mode_.campaign && troopLocked(*levelData, progress, i));
      troop.button.reset(&made);
    }
    co_await platform::wait(levelData->buttonEffectTime / static_cast<float>(count));
  }
  if (!mobile) changeDemo();
}

void CharacterPlacement::selectTroop(int index) {
  if (index < 0 || index >= static_cast<int>(troops.size())) return;
  TroopPanel::outlineSelected(troops, index);
  selected = index;
  // Erase mode ends without erasingMode: the new demo character replaces the cursor.
  erasing = false;
  if (!mobile) changeDemo();
  if (platform::ui::Image* erase = eraseButton.get()) erase->color = kWhite;
  setStats(index);
}

void CharacterPlacement::switchPanelContent(bool statsButtonActive) {
  if (statsButtonActive == characterStats) return;
  TroopPanel::paintViewButtons(statsButton.get(), topDownButton.get(), statsButtonActive,
                               levelData->selectedPanelColor);
  characterStats = !characterStats;
  if (GameObject* stats = characterStatsPanel.get()) stats->setActive(!stats->activeSelf());
  if (GameObject* map = topDownMapPanel.get()) map->setActive(!map->activeSelf());
}

void CharacterPlacement::setStats(int index) {
  if (index < 0 || index >= static_cast<int>(troops.size())) return;
  TroopPanel::setStats(
      {statsName.get(), statsDamage.get(), statsHealth.get(), statsRange.get(), statsSpeed.get()},
      troops[static_cast<size_t>(index)]);
}

void CharacterPlacement::showHideLeftPanel() {
  platform::Animator* panel = leftPanelAnimator.get();
  if (!panel) return;
  const bool hidden = !panel->getBool(kHidePanel);
  panel->setBool(kHidePanel, hidden);
  if (mobile) {
    // On touch devices the grid view comes and goes with the panel.
    if (platform::Animator* view = grid.get()) view->setBool(kShow, !hidden);
    return;
  }
  if (!hidden) changeDemo();
}

void CharacterPlacement::GetTroopsLevels() {
  game::GetTroopsLevels(troops);
}

// --- battle -----------------------------------------------------------------------------------

void CharacterPlacement::CountRemeningKnight() {
  countKnight = BattleWatch::headCount(scene(), BattleWatch::kKnight);
}

void CharacterPlacement::CountRemeningEnemys() {
  countEnemys = BattleWatch::headCount(scene(), BattleWatch::kEnemy);
}

void CharacterPlacement::removedBugedTroop() {
  if (battleStarted) BattleWatch::removeUnitsNeverStarted(scene());
}

void CharacterPlacement::startBattle() {
  CountRemeningKnight();
  if (countKnight < 1) return;
  for (const platform::Ref<GameObject>& ref : placedUnits) {
    if (GameObject* unit = ref.get()) enableUnit(*unit);
  }
  if (EnemyArmy* army = scene().findObjectOfType<EnemyArmy>()) army->startEnemies();
  platform::startSequence(*this, battleUI());
  battleStarted = true;
  if (GameObject* outline = border.get()) scene().destroy(outline);
}

platform::Sequence CharacterPlacement::battleUI() {
  if (platform::Animator* panel = leftPanelAnimator.get(); panel && !panel->getBool(kHidePanel))
    panel->setBool(kHidePanel, true);
  if (platform::Animator* view = grid.get()) view->setBool(kShow, false);
  co_await platform::wait(0.5f);
  if (platform::Animator* panel = leftPanelAnimator.get()) panel->gameObject().setActive(false);
  if (platform::Animator* buttons = buttonsAnimator.get()) buttons->setBool(kHide, true);
  if (platform::Animator* battle = gamePanel.get()) battle->setBool(kShow, true);
}

void CharacterPlacement::updateBattle() {
  const float dt = platform::Time::deltaTime;
  platform::ui::Image* bar = battleIndicator.get();
  if (battleStarted) {
    // A side wiped out together with the other is a defeat.
    if (countKnight == 0) {
      if (platform::Animator* panel = endPanel.get()) panel->setTrigger("defeat");
      endGame();
      BattleOutcome::record(false, 0);
    } else if (countEnemys == 0) {
      winGame();
      endGame();
      BattleOutcome::record(true, gemsReward);
    }
    if (bar)
      bar->setFillAmount(
          BattleWatch::stepBattleBar(bar->fillAmount(), countKnight, countEnemys, dt));
  } else if (bar) {
    bar->setFillAmount(BattleWatch::stepIdleBar(bar->fillAmount(), countKnight, countEnemys, dt));
  }
}

float CharacterPlacement::BattleStatus() {
  return BattleWatch::BattleStatus(countKnight, countEnemys);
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

void CharacterPlacement::endGame() {
  platform::Time::timeScale = 1.0f;
  battleStarted = false;
  if (platform::Animator* battle = gamePanel.get()) battle->setBool(kShow, false);
}

void CharacterPlacement::setSpeed(int) {
  if (const platform::ui::Dropdown* speed = speedSetting.get())
    BattleWatch::applySpeedOption(speed->value());
}

void CharacterPlacement::enableSpeedOptions() {
  platform::AdService& ads = platform::AdService::instance();
  if (ads.isInterstitialAdLoaded()) {
    timeScaleAfterPause = platform::Time::timeScale;
    platform::Time::timeScale = 0.0f;
    ads.showInterstitialAd();
    return;
  }
  spdlog::info("{}", AdFlow::kNotCached);
  disableSpeedOptions(false);
  if (platform::ui::Dropdown* speed = speedSetting.get()) speed->hide();
}

void CharacterPlacement::disableSpeedOptions(bool) {
  platform::ui::Dropdown* speed = speedSetting.get();
  if (!speed) return;
  if (auto* locks = speed->getComponent<DropDownController>()) locks->indexesToDisable.clear();
}

void CharacterPlacement::nextLevel() {
  platform::startSequence(*this, openLevel());
}

platform::Sequence CharacterPlacement::openLevel() {
  if (platform::Animator* fade = transition.get()) fade->setTrigger("fade");
  co_await platform::wait(0.5f);
  if (!mode_.campaign) {
    platform::SceneManager::instance().loadScene(kEndScreen);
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

void CharacterPlacement::reloadScene() {
  platform::SceneManager::instance().loadScene(scene().name());
}

void CharacterPlacement::menu() {
  CrossSceneInformation::openTroops = true;
  platform::SceneManager::instance().loadScene(0);
}

// --- ads --------------------------------------------------------------------------------------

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

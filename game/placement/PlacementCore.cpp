/*
 * Runs the shared part of a placement scene, from its start to the end of the battle.
 * startPlacement sets up the ads, the troop panel and the repeating timers; the timers refresh
 * countKnight and countEnemys, which updateBattle turns into an outcome and a bar fill.
 * selectTroop stores the index that instantiateSelectedTroop and the level scaling read later.
 * battleStarted separates the two phases: beginBattle sets it and endGame clears it. Placing,
 * erasing, victory and the ad handlers are left to the derived controllers.
 */
#include "game/placement/PlacementCore.h"

#include "game/battle/Unit.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/LevelScaling.h"
#include "game/data/StoreKeys.h"
#include "game/placement/BattleOutcome.h"
#include "game/placement/BattleWatch.h"
#include "game/placement/DropDownController.h"
#include "game/placement/GridBuilder.h"
#include "game/placement/TroopPanel.h"
#include "game/placement/UnitActivation.h"
#include "game/rewards/AdFlow.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/services/AdService.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "spdlog/spdlog.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

namespace {

// The strings must match the animators' parameters. Mind the opposite senses: true hides the troop
// panel but shows the grid view.
constexpr const char* kHidePanel = "hide panel";
constexpr const char* kShow = "show";
constexpr const char* kHide = "hide";

}  // namespace

// --- creation and scene start -----------------------------------------------------------------

void PlacementCore::prepareGround() {
  // Colliders join the physics world when they are enabled, after every awake of a loading scene;
  // the creation step casts rays at the ground, so the scene's colliders are brought in first.
  for (platform::Collider* collider : scene().findObjectsOfType<platform::Collider>()) {
    // Disabled colliders are skipped so that the toggle below does not switch them on.
    if (!collider->enabled() || collider->inWorld()) continue;
    // Joining happens on enabling, so a collider that is already enabled has to be switched off
    // first.
    collider->setEnabled(false);
    collider->setEnabled(true);
  }
}

void PlacementCore::buildGridView(platform::Transform* marker) {
  platform::Transform* panel = gridPanel.get();
  const GameObject* cellTemplate = gridCell.get();
  if (!panel || !cellTemplate) return;
  GridBuilder::initializeGrid(
      *panel, *cellTemplate, marker, placementGrid(),
      [self = platform::Ref<PlacementCore>(this)](int index, GameObject& cell) {
        // The callback holds a Ref instead of a bare this, so a cell that outlives the controller
        // does nothing when entered.
        if (PlacementCore* placement = self.get()) placement->gridClick(index, cell);
      });
}

void PlacementCore::startPlacement() {
  platform::Time::targetFrameRate = 120;
  platform::Time::screenSleepAllowed = false;
  AdFlow::setPrivacyFlags();
  setUpAds();
  // Levels are filled in before the buttons and the stats view are built from the same troops.
  GetTroopsLevels();
  platform::startSequence(*this, addCharacterButtons());
  // The map view is the one shown after the start.
  characterStats = true;
  // switchPanelContent returns early when the requested view is already current, which is why the
  // flag was forced to true. It also flips the panels from whatever state the scene saved, so the
  // two setActive calls below fix the result.
  switchPanelContent(false);
  if (GameObject* stats = characterStatsPanel.get()) stats->setActive(false);
  if (GameObject* map = topDownMapPanel.get()) map->setActive(true);
  if (!troops.empty()) setStats(0);
  // The counts are samples taken every half second, and the battle outcome is judged on them, not
  // on a live count.
  platform::invokeRepeating(*this, 0.0f, 0.5f, [this] { CountRemeningEnemys(); });
  platform::invokeRepeating(*this, 0.0f, 0.5f, [this] { CountRemeningKnight(); });
  platform::invokeRepeating(*this, 2.5f, 3.5f, [this] { removedBugedTroop(); });
}

// --- grid -------------------------------------------------------------------------------------

int PlacementCore::positionToGridIndex(const Vec3& position) const {
  return placementGrid().positionToGridIndex(position);
}

Vec3 PlacementCore::gridIndexToPosition(int index) {
  return GridBuilder::gridIndexToPosition(scene(), placementGrid(), index);
}

// Missing level data counts as the grid being switched off.
bool PlacementCore::withinGrid(const Vec3& position) const {
  return GridBuilder::withinGrid(levelData && levelData->grid, placementGrid(), position);
}

// Outside mobile mode the label and the animator flag flip independently. The label goes by its
// own text, so its starting text has to agree with the view's starting state.
void PlacementCore::showGrid() {
  if (mobile) {
    showHideLeftPanel();
    return;
  }
  if (platform::ui::Text* label = gridButtonText.get())
    label->text = label->text == "Grid Layout" ? "Default 3D Layout" : "Grid Layout";
  if (platform::Animator* view = grid.get()) view->setBool(kShow, !view->getBool(kShow));
}

// The picture in the cell decides between erasing and placing, not a search for a unit, so
// pictures have to be kept in step with the units in the scene.
void PlacementCore::gridClick(int clickedIndex, GameObject& cell) {
  const Vec3 position = gridIndexToPosition(clickedIndex);
  if (GridBuilder::showsPicture(cell)) {
    eraseUnit(position, false, true);
  } else {
    placeUnit(position, true);
  }
}

// --- units ------------------------------------------------------------------------------------

void PlacementCore::disableUnit(GameObject& unit) {
  UnitActivation::disableUnit(unit);
}

void PlacementCore::enableUnit(GameObject& unit) {
  UnitActivation::enableUnit(unit);
}

// The scaled values overwrite the ones they were computed from, so this may run only once per
// unit; a second call would scale them again. The level comes from the current selection, not from
// the unit's own type.
void PlacementCore::setLevelStats(GameObject& troop) {
  const Troop* entry = selectedTroop();
  const int level = entry ? entry->level : 0;
  if (Unit* unit = troop.getComponent<Unit>()) {
    unit->damage = calculatePowerwitLevel(unit->damage, level);
    unit->lives = calculatePowerwitLevel(unit->lives, level);
  }
  if (auto* agent = troop.getComponent<platform::NavMeshAgent>())
    agent->speed = calculateSpeedwitLevel(agent->speed, level);
}

float PlacementCore::calculatePowerwitLevel(float power, int level) {
  return LevelScaling::calculatePowerwitLevel(power, level);
}

float PlacementCore::calculateSpeedwitLevel(float power, int level) {
  return LevelScaling::calculateSpeedwitLevel(power, level);
}

// Drops the last seven characters of the unit's name and compares the rest with the template
// names: a name of twelve characters is matched by its first five. Templates need distinct names,
// because the first match wins. A result of 0 can mean either the first troop or no match.
int PlacementCore::unitIndex(const GameObject& unit) const {
  const std::string& name = unit.name;
  const std::string base = name.size() > 7 ? name.substr(0, name.size() - 7) : std::string();
  for (size_t i = 0; i < troops.size(); ++i) {
    const GameObject* unitTemplate = troops[i].deployableTroops.get();
    if (unitTemplate && unitTemplate->name == base) return static_cast<int>(i);
  }
  return 0;
}

const Troop* PlacementCore::selectedTroop() const {
  if (selected < 0 || selected >= static_cast<int>(troops.size())) return nullptr;
  return &troops[static_cast<size_t>(selected)];
}

// The new unit is scaled exactly once and handed back disabled; it needs enableUnit before it can
// fight. The rotation field is not applied here.
platform::GameObject* PlacementCore::instantiateSelectedTroop(const platform::Vec3& position) {
  const Troop* troop = selectedTroop();
  const platform::GameObject* unitTemplate = troop ? troop->deployableTroops.get() : nullptr;
  if (!unitTemplate) return nullptr;
  platform::GameObject& unit =
      scene().instantiate(*unitTemplate, position, platform::Quat(1, 0, 0, 0));
  setLevelStats(unit);
  disableUnit(unit);
  return &unit;
}

// --- troop panel ------------------------------------------------------------------------------

bool PlacementCore::troopLocked(int index) const {
  const int progress = platform::PrefsStore::instance().getInt(StoreKeys::kLevel);
  // The game:: prefix is needed because the member of the same name hides the free function.
  return game::troopLocked(*levelData, progress, index);
}

// Adds the buttons one at a time, spreading buttonEffectTime over the roster: a time of 2 with 8
// troops waits 0.25 after each. The count is taken once at the start, so the roster must not
// shrink while this runs. An empty roster skips the loop, and with it the division by zero, and
// goes straight to troopPanelReady.
platform::Sequence PlacementCore::addCharacterButtons() {
  const int count = static_cast<int>(troops.size());
  for (int i = 0; i < count; ++i) {
    // References are read again on every pass, since their objects may have been destroyed during
    // the wait.
    const GameObject* buttonTemplate = button.get();
    if (buttonTemplate && characterPanel) {
      Troop& troop = troops[static_cast<size_t>(i)];
      GameObject& made = TroopPanel::makeButton(
          scene(), *buttonTemplate, characterPanel->transform(), i, troop,
          levelData->buttonHighlight, i == 0, troopLocked(i), showsTroopCost());
      troop.button.reset(&made);
    }
    co_await platform::wait(levelData->buttonEffectTime / static_cast<float>(count));
  }
  troopPanelReady();
}

// An index outside the roster changes nothing, so the old selection and erase mode both stay.
void PlacementCore::selectTroop(int index) {
  if (index < 0 || index >= static_cast<int>(troops.size())) return;
  TroopPanel::outlineSelected(troops, index);
  selected = index;
  // Erase mode ends without erasingMode: the new demo character replaces the cursor.
  erasing = false;
  troopChosen();
  setStats(index);
}

// The panels are flipped, not set, so exactly one of them has to be active beforehand;
// startPlacement establishes that.
void PlacementCore::switchPanelContent(bool statsButtonActive) {
  if (statsButtonActive == characterStats) return;
  TroopPanel::paintViewButtons(statsButton.get(), topDownButton.get(), statsButtonActive,
                               levelData->selectedPanelColor);
  characterStats = !characterStats;
  if (GameObject* stats = characterStatsPanel.get()) stats->setActive(!stats->activeSelf());
  if (GameObject* map = topDownMapPanel.get()) map->setActive(!map->activeSelf());
}

void PlacementCore::setStats(int index) {
  if (index < 0 || index >= static_cast<int>(troops.size())) return;
  TroopPanel::setStats(
      {statsName.get(), statsDamage.get(), statsHealth.get(), statsRange.get(), statsSpeed.get()},
      troops[static_cast<size_t>(index)]);
}

void PlacementCore::showHideLeftPanel() {
  platform::Animator* panel = leftPanelAnimator.get();
  if (!panel) return;
  // The new state is the inverse of the current flag. The grid view takes the inverse again, so
  // both appear and vanish together.
  const bool hidden = !panel->getBool(kHidePanel);
  panel->setBool(kHidePanel, hidden);
  if (gridFollowsPanel()) {
    // On touch devices the grid view comes and goes with the panel.
    if (platform::Animator* view = grid.get()) view->setBool(kShow, !hidden);
    return;
  }
  if (!hidden) troopPanelShown();
}

void PlacementCore::GetTroopsLevels() {
  game::GetTroopsLevels(troops);
}

// --- battle -----------------------------------------------------------------------------------

void PlacementCore::CountRemeningKnight() {
  countKnight = BattleWatch::headCount(scene(), BattleWatch::kKnight);
}

void PlacementCore::CountRemeningEnemys() {
  countEnemys = BattleWatch::headCount(scene(), BattleWatch::kEnemy);
}

void PlacementCore::removedBugedTroop() {
  // The timer runs from the scene's start, when placed units are still disabled and waiting, so
  // the sweep holds off until the battle begins.
  if (battleStarted) BattleWatch::removeUnitsNeverStarted(scene());
}

void PlacementCore::beginBattle() {
  platform::startSequence(*this, battleUI());
  // The flag is set without waiting for battleUI to finish, so updateBattle already judges the
  // counts while the panels are still moving.
  battleStarted = true;
}

platform::Sequence PlacementCore::battleUI() {
  if (platform::Animator* panel = leftPanelAnimator.get(); panel && !panel->getBool(kHidePanel))
    panel->setBool(kHidePanel, true);
  if (platform::Animator* view = grid.get()) view->setBool(kShow, false);
  // The pause gives the panel time to slide out before its object is deactivated. The animators
  // are fetched afresh afterwards because they may be gone by then.
  co_await platform::wait(0.5f);
  if (platform::Animator* panel = leftPanelAnimator.get()) panel->gameObject().setActive(false);
  if (platform::Animator* buttons = buttonsAnimator.get()) buttons->setBool(kHide, true);
  if (platform::Animator* battle = gamePanel.get()) battle->setBool(kShow, true);
}

// endGame clears battleStarted, so an outcome is recorded once per battle. In that same frame the
// bar still takes a battle step; from the next frame it takes the idle one.
void PlacementCore::updateBattle() {
  const float dt = platform::Time::deltaTime;
  platform::ui::Image* bar = battleIndicator.get();
  if (battleStarted) {
    // A side wiped out together with the other is a defeat.
    if (countKnight == 0) {
      loseGame();
      endGame();
      BattleOutcome::record(false, 0);
    } else if (countEnemys == 0) {
      winGame();
      endGame();
      // victoryGems is read after winGame, so a controller can settle the reward there first.
      BattleOutcome::record(true, victoryGems());
    }
    if (bar)
      bar->setFillAmount(
          BattleWatch::stepBattleBar(bar->fillAmount(), countKnight, countEnemys, dt));
  } else if (bar) {
    bar->setFillAmount(BattleWatch::stepIdleBar(bar->fillAmount(), countKnight, countEnemys, dt));
  }
}

void PlacementCore::loseGame() {
  if (platform::Animator* panel = endPanel.get()) panel->setTrigger("defeat");
}

float PlacementCore::BattleStatus() {
  return BattleWatch::BattleStatus(countKnight, countEnemys);
}

void PlacementCore::endGame() {
  // The time scale is global, so a changed battle speed would otherwise carry on after the end.
  platform::Time::timeScale = 1.0f;
  battleStarted = false;
  if (platform::Animator* battle = gamePanel.get()) battle->setBool(kShow, false);
}

void PlacementCore::setSpeed(int) {
  if (const platform::ui::Dropdown* speed = speedSetting.get())
    BattleWatch::applySpeedOption(speed->value());
}

void PlacementCore::enableSpeedOptions() {
  platform::AdService& ads = platform::AdService::instance();
  if (ads.isInterstitialAdLoaded()) {
    // The scale is saved before it is zeroed, as the old value could not be recovered later. The
    // method returns with time stopped.
    timeScaleAfterPause = platform::Time::timeScale;
    platform::Time::timeScale = 0.0f;
    ads.showInterstitialAd();
    return;
  }
  spdlog::info("{}", AdFlow::kNotCached);
  // With no ad ready, the options are unlocked at once and the dropdown is closed.
  disableSpeedOptions(false);
  if (platform::ui::Dropdown* speed = speedSetting.get()) speed->hide();
}

// Despite its name this unlocks: emptying indexesToDisable leaves no option barred. The argument
// is ignored.
void PlacementCore::disableSpeedOptions(bool) {
  platform::ui::Dropdown* speed = speedSetting.get();
  if (!speed) return;
  if (auto* locks = speed->getComponent<DropDownController>()) locks->indexesToDisable.clear();
}

void PlacementCore::reloadScene() {
  platform::SceneManager::instance().loadScene(scene().name());
}

void PlacementCore::menu() {
  // Set before the load, as a static value that outlives this scene's objects.
  CrossSceneInformation::openTroops = true;
  platform::SceneManager::instance().loadScene(0);
}

}  // namespace game

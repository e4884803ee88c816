#include "game/menu/Menu.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include <spdlog/spdlog.h>

#include "game/battle/RosterStats.h"
#include "game/battle/TroopStats.h"
#include "game/battle/Unit.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/LevelScaling.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "game/menu/MenuSeams.h"
#include "game/menu/MenuText.h"
#include "game/menu/PlayerGems.h"
#include "game/rewards/AdFlow.h"
#include "game/rewards/RateReward.h"
#include "platform/assets/Resources.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/services/AdService.h"
#include "platform/services/RatePopup.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/UiTree.h"

namespace game {

namespace {

using platform::GameObject;
using platform::Ref;
using platform::Transform;
using platform::ui::Image;
using platform::ui::Text;

platform::PrefsStore& store() {
  return platform::PrefsStore::instance();
}

// Buttons and pages are named with their index in plain decimal; the index is read back from it.
std::optional<int> parseIndex(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

void setText(const Ref<Text>& text, std::string value) {
  if (Text* t = text.get()) t->text = std::move(value);
}

// The n-th text (or image) of an object's hierarchy in hierarchy order, inactive ones included.
template <class T>
T* nthInHierarchy(const GameObject& object, size_t n) {
  std::vector<T*> all = object.getComponentsInChildren<T>(true);
  return n < all.size() ? all[n] : nullptr;
}

void setAnimatorBool(const Ref<platform::Animator>& animator, const char* name, bool value) {
  if (platform::Animator* a = animator.get()) a->setBool(name, value);
}

// Calls a registered operation on the first component of a registered type on `object`; false
// when the type, the operation or the component is missing.
bool callOperation(GameObject& object, const std::string& typeName, const std::string& operation) {
  const platform::ComponentType* type = platform::ComponentRegistry::instance().find(typeName);
  if (!type) return false;
  auto op = type->operations.find(operation);
  if (op == type->operations.end()) return false;
  for (const auto& component : object.components()) {
    if (component->destroyRequested() || !type->matches(*component)) continue;
    op->second.invoke(*component, platform::OperationArg{});
    return true;
  }
  return false;
}

// Binding calls of a button, to recognise the settings menu's own open and close buttons.
bool buttonCalls(const platform::ui::Button& button, std::string_view call) {
  for (const platform::OperationBinding& binding : button.onClick) {
    if (binding.call == call) return true;
  }
  return false;
}

constexpr const char* kSettingsType = "Settings";
constexpr const char* kSettingsPrefab = "SettingsMenu";

}  // namespace

// ---- Start -------------------------------------------------------------------------------------

void Menu::start() {
  platform::Time::targetFrameRate = 60;
  platform::Time::screenSleepAllowed = false;
  platform::RatePopup::instance().showIfDue();
  InitializeCloud();
  AdFlow::setPrivacyFlags();
  SetDelegates();
  InitializeSdk();
  levelData = platform::Resources::instance().load<LevelData>(kCampaignLevelData);
  if (!levelData)
    spdlog::error(
        "Menu: the resource \"{}\" is missing or not a level asset; the level select "
        "stays empty and no troop is locked",
        kCampaignLevelData);
  if (GameObject* c = credits.get()) c->setActive(false);
  if (GameObject* h = howToPlay.get()) h->setActive(false);
  attachSettingsMenu();
  addLevels();
  GetPlayerGems();
  GetTroopsLevels();
  GetPlayerInfo();
  if (troopPicture) {
    for (Troop& troop : troops) {
      if (!troop.buttonImage && troop.deployableTroops.get())
        troop.buttonImage = troopPicture(*troop.deployableTroops.get());
    }
  }
  platform::startSequence(*this, addCharacterButtons());
  if (CrossSceneInformation::openTroops) openTroops();
  platform::invokeRepeating(*this, 2.5f, 0.85f, [this] { GetPlayerGems(); });
  platform::invokeRepeating(*this, 1.5f, 2.0f, [this] { checkRewardIsAvailable(); });
}

void Menu::onDestroy() {
  if (MenuSeams::shutdownCloud) MenuSeams::shutdownCloud(*this);
}

void Menu::attachSettingsMenu() {
  const platform::ComponentType* type = platform::ComponentRegistry::instance().find(kSettingsType);
  if (!type) return;  // the settings module is not linked in
  for (const auto& component : gameObject().components()) {
    if (type->matches(*component)) return;  // the scene put one on the menu itself
  }
  auto& resources = platform::Resources::instance();
  if (resources.find(kSettingsPrefab, ".prefab.json").empty()) return;
  GameObject* copy = nullptr;
  try {
    copy = &scene().instantiate(resources.prefab(kSettingsPrefab));
  } catch (const std::exception& e) {
    spdlog::warn("Menu: the settings menu cannot be added: {}", e.what());
    return;
  }
  copy->name = kSettingsPrefab;
  const Ref<Menu> self(this);
  for (platform::ui::Button* button : copy->getComponentsInChildren<platform::ui::Button>(true)) {
    // The menu opens the settings from its options button (which hides the start panel), so the
    // prefab's own opener goes; closing the settings brings the start panel back.
    if (buttonCalls(*button, "Settings.openSettingsMenu")) button->gameObject().setActive(false);
    if (buttonCalls(*button, "Settings.closeSettingsMenu") ||
        buttonCalls(*button, "Settings.goToHome")) {
      button->addClickHandler([self] {
        if (Menu* menu = self.get()) menu->closeOptions();
      });
    }
  }
}

// ---- Panels ------------------------------------------------------------------------------------

void Menu::setStartPanel(bool shown) {
  setAnimatorBool(startPanel, "enabled", shown);
}

void Menu::fade() {
  if (platform::Animator* a = transition.get()) a->setTrigger("fade");
}

GameObject* Menu::levelSelect() const {
  Transform* parent = levelPanelParent.get();
  Transform* select = parent ? parent->parent() : nullptr;
  return select ? &select->gameObject() : nullptr;
}

GameObject* Menu::upgradeShop() const {
  Transform* parent = TroopsPanelParent.get();
  Transform* shop = parent ? parent->parent() : nullptr;
  return shop ? &shop->gameObject() : nullptr;
}

void Menu::openCampaign() {
  setStartPanel(false);
  if (GameObject* select = levelSelect()) select->setActive(true);
}

void Menu::back() {
  if (GameObject* select = levelSelect()) select->setActive(false);
  setStartPanel(true);
}

void Menu::closeCredits() {
  setStartPanel(true);
  if (GameObject* c = credits.get()) c->setActive(false);
}

void Menu::options() {
  setStartPanel(false);
  platform::startSequence(*this, openOptions());
}

void Menu::closeOptions() {
  setStartPanel(true);
}

void Menu::howToPlayOpen() {
  setStartPanel(false);
  platform::startSequence(*this, openHowToPlay());
}

void Menu::closeHowToPlay() {
  setStartPanel(true);
  if (GameObject* h = howToPlay.get()) h->setActive(false);
}

// ---- Transitions -------------------------------------------------------------------------------

void Menu::openLevel(int index) {
  platform::startSequence(*this, level(index));
}

void Menu::openHalloweenCastle() {
  platform::startSequence(*this, halloweenCastle());
}

void Menu::creditsOpen() {
  platform::startSequence(*this, sandbox());
}

platform::Sequence Menu::level(int index) {
  fade();
  co_await platform::wait(0.5f);
  if (!levelData || index < 0 || index >= static_cast<int>(levelData->levels.size())) {
    spdlog::error("Menu: there is no campaign level {}", index);
    co_return;
  }
  CrossSceneInformation::levelToLoad = index;
  platform::SceneManager::instance().loadScene(levelData->levels[static_cast<size_t>(index)].scene);
}

platform::Sequence Menu::halloweenCastle() {
  fade();
  co_await platform::wait(0.5f);
  platform::SceneManager::instance().loadScene("CastleHallowen");
}

platform::Sequence Menu::sandbox() {
  fade();
  co_await platform::wait(0.5f);
  platform::SceneManager::instance().loadScene("Sandbox");
}

platform::Sequence Menu::openOptions() {
  co_await platform::wait(0.6f);
  if (callOperation(gameObject(), kSettingsType, "openSettingsMenu")) co_return;
  // The settings menu copied from its prefab sits in its own object of this scene.
  std::vector<Ref<GameObject>> candidates;
  for (const auto& object : scene().objects()) {
    if (object->activeInHierarchy() && !object->destroyRequested())
      candidates.emplace_back(object.get());
  }
  for (const Ref<GameObject>& candidate : candidates) {
    GameObject* object = candidate.get();
    if (object && callOperation(*object, kSettingsType, "openSettingsMenu")) co_return;
  }
  spdlog::warn("Menu: there is no settings menu in this scene");
  closeOptions();
}

platform::Sequence Menu::openHowToPlay() {
  if (store().hasKey(StoreKeys::kUserId)) writeCloudGemsLevelsPotions();
  fade();
  co_await platform::wait(0.75f);
  platform::SceneManager::instance().loadScene("OnlineMenu");
}

// ---- Level pages -------------------------------------------------------------------------------

int Menu::progressLevel() {
  return readStoredInt(store(), StoreKeys::kLevel);
}

void Menu::addLevels() {
  if (!levelData || !levelButton.get() || !levelPanel.get() || !levelPanelParent.get()) {
    spdlog::error(
        "Menu: the level select needs levelPanelParent, levelPanel, levelButton and the "
        "level asset");
    return;
  }
  const int progress = progressLevel();
  const int count = static_cast<int>(levelData->levels.size());
  for (int i = 0; i < count; ++i) {
    const std::string& sceneName = levelData->levels[static_cast<size_t>(i)].scene;
    Transform* current = currentLevelPanel.get();
    if (!current || current->childCount() >= maxLevelsPerPage || sceneName != lastScene)
      addLevelPanel();
    lastScene = sceneName;

    GameObject& button =
        platform::ui::instantiateLocal(scene(), *levelButton.get(), currentLevelPanel.get());
    if (Text* number = button.getComponentInChildren<Text>(true))
      number->text = std::to_string(i + 1);
    auto* shadow = button.getComponent<platform::ui::Shadow>();
    auto* image = button.getComponent<Image>();
    auto* control = button.getComponent<platform::ui::Button>();
    if (i > progress) {
      // The "Lock" child keeps the state it has in the template (shown).
      if (shadow) shadow->effectDistance = {1.0f, -1.0f};
      if (image) image->color = disabledButtonColor;
      if (control) control->interactable = false;
    } else {
      if (shadow) shadow->effectDistance = {3.0f, -3.0f};
      if (image) image->color = activeButtonColor;
      if (Transform* lock = button.transform().find("Lock")) lock->gameObject().setActive(false);
    }
    button.name = std::to_string(i);
    if (control) {
      const Ref<Menu> self(this);
      const Ref<GameObject> clicked(&button);
      control->addClickHandler([self, clicked] {
        Menu* menu = self.get();
        GameObject* object = clicked.get();
        if (!menu || !object) return;
        if (std::optional<int> index = parseIndex(object->name)) menu->openLevel(*index);
      });
    }
    if (i == progress || (i == 0 && progress >= count)) {
      currentLevelPanel->gameObject().setActive(true);
      page = static_cast<int>(levelPanels.size()) - 1;
      setText(title, getSceneName(currentLevelPanel.get()));
    }
  }
  if (GameObject* select = levelSelect()) select->setActive(false);
  checkLeftRightButtons();
}

void Menu::addLevelPanel() {
  GameObject& made =
      platform::ui::instantiateLocal(scene(), *levelPanel.get(), levelPanelParent.get());
  levelPanels.emplace_back(&made.transform());
  made.setActive(false);
  currentLevelPanel = &made.transform();
}

std::string Menu::getSceneName(Transform* levelPage) const {
  if (!levelPage || levelPage->childCount() == 0 || !levelData) return {};
  const Text* number = levelPage->child(0)->gameObject().getComponentInChildren<Text>(true);
  std::optional<int> n = number ? parseIndex(number->text) : std::nullopt;
  if (!n || *n < 1 || *n > static_cast<int>(levelData->levels.size())) return {};
  return levelData->levels[static_cast<size_t>(*n - 1)].scene;
}

void Menu::checkLeftRightButtons() {
  const int last = static_cast<int>(levelPanels.size()) - 1;
  if (GameObject* left = leftButton.get()) left->setActive(page != 0);
  if (GameObject* right = rightButton.get()) right->setActive(page != last);
}

void Menu::changePage(int direction) {
  const int target = page + direction;
  // The arrows hide at the ends; a call past them has no page to show.
  if (target < 0 || target >= static_cast<int>(levelPanels.size())) return;
  if (Transform* shown = levelPanels[static_cast<size_t>(page)].get())
    shown->gameObject().setActive(false);
  page = target;
  if (Transform* next = levelPanels[static_cast<size_t>(page)].get())
    next->gameObject().setActive(true);
  if (GameObject* select = levelSelect()) {
    if (auto* animator = select->getComponent<platform::Animator>()) animator->setTrigger("effect");
  }
  checkLeftRightButtons();
  setText(title, getSceneName(levelPanels[static_cast<size_t>(page)].get()));
}

// ---- Upgrade shop ------------------------------------------------------------------------------

void Menu::openTroops() {
  setStartPanel(false);
  if (GameObject* shop = upgradeShop()) shop->setActive(true);
  CrossSceneInformation::openTroops = false;
}

void Menu::backTroops() {
  if (GameObject* shop = upgradeShop()) shop->setActive(false);
  setStartPanel(true);
}

bool Menu::troopIsLocked(int index) const {
  return levelData && troopLocked(*levelData, progressLevel(), index);
}

int Menu::levelUpPrice(int index) const {
  if (index < 0 || index >= static_cast<int>(troops.size())) return 0;
  // Saturates: a price past the int range is one nobody can pay.
  const long long price =
      static_cast<long long>(costLevelUpStart) * (troops[static_cast<size_t>(index)].level + 1);
  return static_cast<int>(std::clamp<long long>(price, 0, std::numeric_limits<int>::max()));
}

platform::Sequence Menu::addCharacterButtons() {
  for (size_t i = 0; i < troops.size(); ++i) {
    if (buttonTroops.get() && TroopsPanelParent.get()) {
      Troop& troop = troops[i];
      GameObject& button =
          platform::ui::instantiateLocal(scene(), *buttonTroops.get(), TroopsPanelParent.get());
      if (auto* picture = button.getComponent<Image>()) picture->sprite = troop.buttonImage;
      button.name = std::to_string(i);
      if (Text* levelText = nthInHierarchy<Text>(button, 0))
        levelText->text = "L." + std::to_string(troop.level);
      if (Text* cost = nthInHierarchy<Text>(button, 1))
        cost->text = "$" + std::to_string(troop.troopCosts);
      if (troopIsLocked(static_cast<int>(i))) {
        if (Image* lock = nthInHierarchy<Image>(button, 3)) {
          lock->setEnabled(true);
          lock->gameObject().setActive(true);
        }
      }
      troop.button = &button;
    }
    co_await platform::wait(0.1f);
  }
  // The first stats view is the selected troop's: troop 0 unless the player chose another while
  // the buttons were still appearing, whose preview is already showing.
  setStatsView(indexTroopSelected);
}

void Menu::selectEditTroop(int index) {
  if (index < 0 || index >= static_cast<int>(troops.size())) return;
  if (index != indexTroopSelected) renderTroop(index);
  indexTroopSelected = index;
  setStatsView(index);
}

GameObject* Menu::previewOf(int index) const {
  GameObject* previews = PerspectiveRender.get();
  if (!previews || index < 0 || index >= static_cast<int>(troops.size())) return nullptr;
  const GameObject* unit = troops[static_cast<size_t>(index)].deployableTroops.get();
  if (!unit) return nullptr;
  for (Transform* child : previews->transform().children()) {
    if (child->gameObject().name == unit->name) return &child->gameObject();
  }
  return nullptr;
}

void Menu::playPreviewEffect(const Ref<GameObject>& effect, int index) {
  GameObject* preview = previewOf(index);
  if (!preview || !effect.get()) return;
  GameObject& copy = scene().instantiate(*effect.get(), &preview->transform());
  SetLayerRecursively(&copy, kPreviewLayer);
}

void Menu::renderTroop(int index) {
  if (GameObject* previews = PerspectiveRender.get()) {
    for (Transform* child : previews->transform().children())
      child->gameObject().setActive(false);
  }
  GameObject* preview = previewOf(index);
  if (!preview) {
    spdlog::warn("Menu: no troop preview for roster entry {}", index);
    return;
  }
  playPreviewEffect(ParticleSwitch, index);
  preview->setActive(true);
}

void Menu::SetLayerRecursively(GameObject* obj, int newLayer) {
  if (!obj) return;
  obj->layer = newLayer;
  for (Transform* child : obj->transform().children())
    SetLayerRecursively(&child->gameObject(), newLayer);
}

void Menu::setStatsView(int index) {
  if (index < 0 || index >= static_cast<int>(troops.size())) return;
  const Troop& troop = troops[static_cast<size_t>(index)];
  const GameObject* unitTemplate = troop.deployableTroops.get();
  std::string name = unitTemplate ? unitTemplate->name : std::string();
  if (troopIsLocked(index)) {
    if (index >= 9) {
      name = "Unlocked in Castle";
    } else if (index >= 6) {
      name = "Unlocked in Outside";
    } else if (index >= 4) {
      name = "Unlocked in Forest";
    }
  }
  setText(statsName, name);

  const TroopStats stats = TroopStats::of(unitTemplate, troop.level);
  setText(statsDamage, LevelScaling::text(stats.damage));
  setText(statsHealth, LevelScaling::text(stats.health));
  setText(statsRange, LevelScaling::text(stats.range));
  setText(statsSpeed, LevelScaling::text(stats.speed));
  setText(statsCost, "$ " + std::to_string(troop.troopCosts));
  setText(statsLevel, "Level " + std::to_string(troop.level));

  if (platform::ui::Button* buy = buyLevelButton.get()) {
    buy->gameObject().setActive(true);
    if (Text* caption = nthInHierarchy<Text>(buy->gameObject(), 0))
      caption->text = MenuText::buyLevelCaption(troop.level, levelUpPrice(index));
  }
  disableBuyLevelUp();
  checkGemsForbuyLevels();
}

void Menu::disableBuyLevelUp() {
  if (platform::ui::Button* buy = buyLevelButton.get()) {
    if (troopIsLocked(indexTroopSelected)) buy->gameObject().setActive(false);
  }
}

void Menu::checkGemsForbuyLevels() {
  if (platform::ui::Button* buy = buyLevelButton.get())
    buy->interactable =
        readStoredInt(store(), StoreKeys::kPlayerGems) >= levelUpPrice(indexTroopSelected);
}

void Menu::buyTroopSelectedLevelUP() {
  const int s = indexTroopSelected;
  if (s < 0 || s >= static_cast<int>(troops.size())) return;
  const int gems = readStoredInt(store(), StoreKeys::kPlayerGems);
  const int price = levelUpPrice(s);
  Troop& troop = troops[static_cast<size_t>(s)];
  if (gems < price || troop.level >= kMaxTroopLevel) return;
  {
    // The price and the level it buys are one event: saved together or not at all.
    platform::PrefsStore::Batch purchase(store());
    store().setInt(StoreKeys::kPlayerGems, gems - price);
    troop.level += 1;
    store().setInt(StoreKeys::unitLevel(s), troop.level);
  }
  GetPlayerGems();
  if (GameObject* button = troop.button.get()) {
    if (Text* levelText = nthInHierarchy<Text>(*button, 0))
      levelText->text = "L." + std::to_string(troop.level);
  }
  setStatsView(s);
  playPreviewEffect(ParticleLevelUp, s);
}

void Menu::GetPlayerGems() {
  showPlayerGems(PlayerGems.get());
}

void Menu::GetTroopsLevels() {
  game::GetTroopsLevels(troops);
}

void Menu::GetPlayerInfo() {
  const RosterStats stats = RosterStats::of(troops);
  GameObject* panel = howToPlay.get();
  Text* target = panel ? nthInHierarchy<Text>(*panel, 2) : nullptr;
  if (!target) return;
  target->text = MenuText::playerInformation(stats.armyLevel, stats.health, stats.attack,
                                             readStoredInt(store(), StoreKeys::kKilledByKnight),
                                             readStoredInt(store(), StoreKeys::kKilledByEnemy));
}

float Menu::calculatePowerwitLevel(float Power, int Level) {
  return LevelScaling::calculatePowerwitLevel(Power, Level);
}

float Menu::calculateSpeedwitLevel(float Power, int Level) {
  return LevelScaling::calculateSpeedwitLevel(Power, Level);
}

// ---- Ads ---------------------------------------------------------------------------------------

void Menu::SetDelegates() {
  platform::AdService& ads = platform::AdService::instance();
  ads.setInitializationHandler(&AdFlow::onInitialized);
  // The menu's interstitial handler only logs: nothing in the menu is paused for it.
  ads.setInterstitialHandler(AdFlow::interstitialHandler(nullptr, nullptr));
  // Pays through the store alone, as it stays registered after the menu (the sandbox shows ads
  // without a rewarded handler of its own).
  ads.setRewardedHandler(AdFlow::rewardedHandler([] { AdFlow::addGems(kAdRewardGems); }));
}

void Menu::InitializeSdk() {
  AdFlow::InitializeSdk();
}

void Menu::checkRewardIsAvailable() {
  AdFlow::checkRewardIsAvailable(rewardButton.get());
}

void Menu::whatchRewarded() {
  AdFlow::whatchRewarded();
}

void Menu::addGems() {
  AdFlow::addGems(kAdRewardGems);
}

// ---- Seams -------------------------------------------------------------------------------------

void Menu::InitializeCloud() {
  if (MenuSeams::initializeCloud) MenuSeams::initializeCloud(*this);
}

void Menu::writeCloudGemsLevelsPotions() {
  if (MenuSeams::writeCloudGemsLevelsPotions) MenuSeams::writeCloudGemsLevelsPotions(*this);
}

void Menu::ForceShowPopup() {
  RateReward::ForceShowPopup();
}

}  // namespace game

#pragma once
// A campaign level as the player meets it: a flat battle ground, the camera rig and the level
// interface that every campaign scene is generated from, small level data of the fixture's own
// (so the campaign's balance never moves a test), in-memory prefs, house ads with a chosen
// behaviour, fixed frames of 1/60 s, and a TestInput that clicks, drags and presses keys on it.
// Scene loads (next level, replay, menu) go through the scene manager and are recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/HeadlessEngine.h"
#include "game/battle/EnemyArmy.h"
#include "game/battle/Unit.h"
#include "game/camera/CameraComponents.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/LevelData.h"
#include "game/placement/CameraRay.h"
#include "game/placement/CharacterPlacement.h"
#include "game/placement/PlacementComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/InputComponents.h"
#include "platform/input/TestInput.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/services/AdService.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTree.h"

namespace placement_test {

using namespace platform;
using game::CharacterPlacement;

inline Json readJson(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Json::parse(in);
}

inline constexpr const char* kTroops = "Canvas/Troop Panel/Troops/";
inline constexpr const char* kButtons = "Canvas/Placement Buttons/";
inline constexpr const char* kEndPanel = "Canvas/End Panel/";

class LevelFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  /// Scenes the fixture builds as a level; any other name is an empty scene.
  static inline const std::vector<std::string> kLevelScenes = {
      "Desert", "Forest", "CastleHallowen", "Sandbox", "CreateArmy", "OnlineBattle"};

  void SetUp() override {
    app::setUpHeadlessEngine("assets");
    Time::reset();
    Random::setSeed(7);
    Audio::setListenerVolume(1.0f);
    Input::instance().reset();
    Input::instance().setScreenSize(1280, 720);
    game::CrossSceneInformation::reset();
    data = fixtureLevels();
    ads = HouseAdConfig{};
    SceneManager::instance().setLoader(
        [this](const std::string& name) {
          loadedScenes.push_back(name);
          return buildScene(name);
        },
        {"Menu", "Desert", "Forest", "End screen", "CastleHallowen", "Sandbox", "CreateArmy",
         "OnlineMenu", "OnlineBattle"});
  }

  void TearDown() override {
    SceneManager::instance().reset();
    AdService::install(nullptr);
    Input::instance().reset();
    PrefsStore::resetInstance();
    Time::reset();
    game::CrossSceneInformation::reset();
  }

  /// Two levels: a lone peasant in the Desert, then two in the Forest; 100 and 60 coins.
  static std::shared_ptr<game::LevelData> fixtureLevels() {
    auto levels = std::make_shared<game::LevelData>();
    levels->name = game::kCampaignLevelData;
    GameObject* peasant = &Resources::instance().prefab("EnemyPeasant");
    game::EnemyArmyLevel first;
    first.gridSize = 1;
    first.units = {Ref<GameObject>(peasant)};
    first.playerCoins = 100;
    first.scene = "Desert";
    game::EnemyArmyLevel second;
    second.gridSize = 2;
    second.units = {Ref<GameObject>(peasant), {}, {}, Ref<GameObject>(peasant)};
    second.playerCoins = 60;
    second.scene = "Forest";
    levels->levels = {first, second};
    levels->spawnDelay = 0.5f;
    levels->buttonEffectTime = 1.2f;
    levels->checkRange = 1.5f;
    levels->rotationStep = 45;
    levels->placeRange = 200;
    levels->gridSize = 5;
    return levels;
  }

  /// Loads level `index` as the menu does (the level data must be final by now). The house ads of
  /// `ads` are installed at the first start and kept across later ones, as in a run of the game.
  void startLevel(int index = 0) {
    if (!adService) {
      auto service = std::make_unique<HouseAdService>(ads);
      adService = service.get();
      AdService::install(std::move(service));
    }
    Resources::instance().put<game::LevelData>(game::kCampaignLevelData, data);
    game::CrossSceneInformation::levelToLoad = index;
    SceneManager::instance().loadNow(data->levels.at(static_cast<size_t>(index)).scene);
  }

  std::unique_ptr<Scene> buildScene(const std::string& name) {
    bool level = false;
    for (const std::string& s : kLevelScenes)
      level = level || s == name;
    if (!level) return std::make_unique<Scene>(name);
    Json objects = Json::array();
    Json ground = Json::parse(R"({"name": "Ground", "tag": "Battle ground", "components": [
        {"type": "Terrain", "size": [120, 120], "resolution": 31, "reliefScale": 12, "seed": 5},
        {"type": "TerrainCollider"}]})");
    ground["components"][0]["reliefAmplitude"] = relief;
    objects.push_back(ground);
    objects.push_back(Json::parse(R"({"name": "Walk Area", "components": [
        {"type": "WalkArea", "center": [0, 0, -2], "area": [80, 40, 60]}]})"));
    if (name == "CastleHallowen" || name == "Sandbox" || name == "CreateArmy" ||
        name == "OnlineBattle") {
      for (const Json& o : generatedInterface(name))
        objects.push_back(o);
    } else {
      const Json camera = readJson("tools/content/level_camera.json");
      const Json interface = readJson("tools/content/level_interface.json");
      for (const Json& o : camera["objects"])
        objects.push_back(o);
      for (const Json& o : interface["objects"])
        objects.push_back(o);
    }
    if (touchLayout)
      objects.push_back(Json::parse(R"({"name": "Touch", "prefab": "CamJoystick"})"));
    Json document;
    document["objects"] = objects;
    return SceneFile::buildScene(name, document, name + " (level fixture)");
  }

  /// The objects of a generated scene that are not its world (ground, walk area, sun, look,
  /// scenery, troop pictures): its camera rig, controller and interface as the content tools made
  /// them.
  static Json generatedInterface(const std::string& name) {
    static const std::vector<std::string> kWorld = {"Ground", "Walk Area", "Sun",
                                                    "Look",   "Scenery",   "Troop Pictures"};
    Json objects = Json::array();
    const Json scene = readJson("assets/scenes/" + name + ".scene.json");
    for (const Json& o : scene["objects"]) {
      const std::string objectName = o.value("name", "");
      if (std::find(kWorld.begin(), kWorld.end(), objectName) == kWorld.end()) objects.push_back(o);
    }
    return objects;
  }

  // --- running ---------------------------------------------------------------------------------

  void frame() {
    Input::instance().beginFrame();
    loop.frame(kFrame);
    MainThreadQueue::instance().drain();
    AdService::instance().tick(kFrame);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i)
      frame();
  }
  /// Frames for `seconds` of real time.
  void run(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f)); }
  template <class F>
  bool runUntil(F done, float maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds / kFrame); ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  // --- looking at the level --------------------------------------------------------------------

  Scene& scene() {
    Scene* active = SceneManager::instance().activeScene();
    if (!active) throw std::runtime_error("no scene");
    return *active;
  }
  CharacterPlacement& placement() {
    auto* controller = scene().findObjectOfType<CharacterPlacement>();
    if (!controller) throw std::runtime_error("no CharacterPlacement");
    return *controller;
  }
  GameObject& object(const std::string& path) {
    GameObject* found = scene().findByPath(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  template <class T>
  T& component(const std::string& path) {
    T* found = object(path).getComponent<T>();
    if (!found) throw std::runtime_error("no component on " + path);
    return *found;
  }
  std::string text(const std::string& path) { return component<ui::Text>(path).text; }
  int coins() { return placement().coins; }
  int knights() { return scene().countWithTag("Knight"); }
  int enemies() { return scene().countWithTag("Enemy"); }
  PrefsStore& prefs() { return PrefsStore::instance(); }
  /// The player's units standing now (placed, not destroyed).
  std::vector<GameObject*> placed() {
    std::vector<GameObject*> units;
    for (auto& ref : placement().placedUnits)
      if (GameObject* unit = ref.get(); unit && !unit->destroyRequested()) units.push_back(unit);
    return units;
  }
  /// World position of grid cell `index` at ground height 0 (the fixture's ground is flat).
  Vec3 cellCentre(int index) {
    return placement().placementGrid().center + placement().placementGrid().cellOffset(index);
  }
  /// Whether grid view cell `index` shows a troop picture.
  bool cellShowsPicture(int index) {
    Transform* panel = placement().gridPanel.get();
    Transform* cell = panel ? panel->child(index) : nullptr;
    return cell && cell->childCount() > 0 && cell->child(0)->gameObject().activeSelf();
  }

  // --- pointing --------------------------------------------------------------------------------

  /// Screen point of a world position through the main camera.
  Vec2 screenOf(const Vec3& world) {
    const Camera* camera = Camera::main(scene());
    if (!camera) throw std::runtime_error("no main camera");
    const auto point =
        game::CameraRay::worldToScreenPoint(*camera, world, Input::instance().screenSize());
    if (!point) throw std::runtime_error("behind the camera");
    return *point;
  }
  /// Screen centre of an active UI object by name or path.
  Vec2 uiPoint(const std::string& nameOrPath) {
    const auto centre = ui::screenCenterOf(scene(), nameOrPath);
    if (!centre) throw std::runtime_error("not on screen: " + nameOrPath);
    return *centre;
  }
  /// Clicks a UI object.
  void clickUi(const std::string& nameOrPath) { feed.click(uiPoint(nameOrPath)); }
  /// Clicks the ground at a world position (pointer there, a frame, then down and up).
  void clickGround(const Vec3& world) {
    feed.hover(screenOf(world));
    feed.click(screenOf(world));
  }
  /// Places a unit of the selected troop by clicking the ground at `world`; returns the new unit.
  GameObject* placeAt(const Vec3& world) {
    const size_t before = placed().size();
    clickGround(world);
    return placed().size() > before ? placed().back() : nullptr;
  }
  /// Presses the start button; the battle must have started.
  void startBattle() {
    clickUi(std::string(kButtons) + "Start");
    ASSERT_TRUE(placement().battleStarted);
  }
  /// State of the end panel: "Hidden", "Victory" or "Defeat".
  std::string endState() { return placement().endPanel->currentStateName(); }
  /// Plays level `index` with an empty enemy formation: one unit placed, started, won at the next
  /// frame, and the end panel in.
  void winAtOnce(int index = 0) {
    for (game::EnemyArmyLevel& level : data->levels)
      level.units.assign(static_cast<size_t>(level.gridSize * level.gridSize), {});
    startLevel(index);
    waitForPanel();
    ASSERT_TRUE(placeAt({15, 0, 1}));
    startBattle();
    ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 1.0f));
    ASSERT_EQ(endState(), "Victory");
    run(1.0f);
  }
  /// Waits for the troop panel and the first demo character.
  void waitForPanel() {
    ASSERT_TRUE(
        runUntil([this] { return placement().currentDemoCharacter.get() != nullptr; }, 3.0f));
  }

  std::shared_ptr<game::LevelData> data;
  /// Peak height of the ground's hills, world units (flat by default).
  float relief = 0.0f;
  /// Level scenes carry the touch joystick: the controller runs in mobile mode.
  bool touchLayout = false;
  HouseAdConfig ads;
  HouseAdService* adService = nullptr;
  std::vector<std::string> loadedScenes;
  FrameLoop loop;
  TestInput feed{Input::instance(), [this] { frame(); }};
};

}  // namespace placement_test

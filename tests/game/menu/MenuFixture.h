#pragma once
// The menu scene from assets with a small level asset of the test's own in place of "Level data",
// in-memory prefs, a stand-in ad service, a 1280 × 720 screen, fixed frames of 0.05 s with the
// main-thread queue drained between them and a TestInput wired to them. Scene loads are only
// recorded (SceneManager::pendingLoad).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessEngine.h"
#include "game/battle/Unit.h"
#include "game/camera/CameraComponents.h"
#include "game/camera/Settings.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/LevelData.h"
#include "game/data/StoreKeys.h"
#include "game/menu/BackToMenu.h"
#include "game/menu/GoToHome.h"
#include "game/menu/Menu.h"
#include "game/menu/MenuComponents.h"
#include "game/menu/MenuSeams.h"
#include "game/placement/PlacementComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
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
#include "platform/services/MainThreadQueue.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTree.h"

namespace menu_test {

using namespace platform;

/// An ad service whose rewarded ad is loaded on demand and pays at once when shown.
class StubAds : public AdService {
 public:
  bool rewardedLoaded = false;
  int initializeCalls = 0;

  void setGdprConsent(bool) override {}
  void setCoppaUnderAge(bool) override {}
  void setCcpaDoNotSell(bool) override {}
  void setInitializationHandler(InitHandler handler) override { init_ = std::move(handler); }
  void setInterstitialHandler(EventHandler handler) override { interstitial_ = std::move(handler); }
  void setRewardedHandler(EventHandler handler) override { rewarded_ = std::move(handler); }
  void initialize() override {
    ++initializeCalls;
    if (init_) init_(true, {});
  }
  bool isRewardedAdLoaded() const override { return rewardedLoaded; }
  void showRewardedAd() override {
    if (!rewarded_) return;
    rewarded_(AdEvent::AdOpened, {});
    rewarded_(AdEvent::AdReward, {});
    rewarded_(AdEvent::AdClosed, {});
  }
  bool isInterstitialAdLoaded() const override { return false; }
  void showInterstitialAd() override {}
  void tick(float) override {}

 private:
  InitHandler init_;
  EventHandler interstitial_;
  EventHandler rewarded_;
};

/// A level asset whose levels are played in these scenes (no enemies: the menu reads scenes only).
inline std::shared_ptr<game::LevelData> levelsIn(const std::vector<std::string>& scenes) {
  auto data = std::make_shared<game::LevelData>();
  data->name = game::kCampaignLevelData;
  for (const std::string& scene : scenes) {
    game::EnemyArmyLevel level;
    level.scene = scene;
    data->levels.push_back(level);
  }
  return data;
}

class MenuFixture : public ::testing::Test {
 protected:
  static constexpr float kFrameSeconds = 0.05f;

  void SetUp() override {
    app::setUpHeadlessEngine();
    Time::reset();
    Input::instance().reset();
    Input::instance().setScreenSize(1280, 720);
    game::CrossSceneInformation::reset();
    game::MenuSeams::reset();
    game::Settings::settingsMenu.reset();
    SceneManager::instance().reset();
    SceneManager::instance().setLoader(nullptr, SceneFile::buildList());
    auto stub = std::make_unique<StubAds>();
    ads = stub.get();
    AdService::install(std::move(stub));
    useLevels({"Desert", "Desert", "Desert", "Forest", "Forest", "Forest"});
  }
  void TearDown() override {
    scene.reset();
    SceneManager::instance().reset();
    AdService::install(nullptr);
    game::MenuSeams::reset();
    game::CrossSceneInformation::reset();
    Input::instance().reset();
    PrefsStore::resetInstance();
    Time::reset();
  }

  /// The level asset the menu loads as "Level data" from now on.
  void useLevels(const std::vector<std::string>& scenes) {
    levels = levelsIn(scenes);
    Resources::instance().put<game::LevelData>(game::kCampaignLevelData, levels);
  }

  PrefsStore& prefs() { return PrefsStore::instance(); }

  /// Builds the menu scene; `beforeStart` may change the controller's scene values before its start
  /// (the first frame), as the scene file would.
  void loadMenu(int maxLevelsPerPage = 0) {
    scene.reset();
    scene = SceneFile::loadScene("Menu");
    if (maxLevelsPerPage > 0) menu().maxLevelsPerPage = maxLevelsPerPage;
    frame();
  }
  /// Replaces the scene by one built from a scene document.
  void loadDocument(const std::string& document) {
    scene.reset();
    scene = SceneFile::buildScene("MenuTest", Json::parse(document), "test.scene.json");
  }
  void frame() {
    Input::instance().beginFrame();
    loop.frame(*scene, kFrameSeconds);
    if (answersArrive) MainThreadQueue::instance().drain();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i)
      frame();
  }
  /// Runs frames for at least this many seconds of game time.
  void wait(float seconds) { frames(static_cast<int>(seconds / kFrameSeconds + 0.5f)); }

  game::Menu& menu() { return *scene->findObjectOfType<game::Menu>(); }
  GameObject& object(const std::string& path) {
    GameObject* found = scene->findByPath(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  std::string textOf(const std::string& path) {
    return object(path).getComponent<ui::Text>()->text;
  }
  std::string textOf(const Ref<ui::Text>& text) { return text.get() ? text->text : "<none>"; }

  /// Clicks the centre of an object on screen.
  void click(const GameObject& target) { feed.click(ui::placementOf(target).screen().center()); }
  void click(const std::string& path) { click(object(path)); }

  /// The scene a transition asked for, or "" while none.
  static std::string pendingScene() {
    const auto& pending = SceneManager::instance().pendingLoad();
    return pending ? *pending : std::string();
  }

  /// False holds the outside services' answers back (a slow network) until it is true again.
  bool answersArrive = true;
  std::shared_ptr<game::LevelData> levels;
  StubAds* ads = nullptr;
  std::unique_ptr<Scene> scene;
  FrameLoop loop;
  TestInput feed{Input::instance(), [this] { frame(); }};
};

}  // namespace menu_test

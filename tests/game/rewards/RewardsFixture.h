#pragma once
// A scene of the test's own built through the scene manager (scenes by name from `scenes`), the
// game's prefabs, in-memory prefs, house ads and the local store as the game runs them (the store
// keeps its ledger in memory), a 1280 × 720 screen, fixed frames of 1/60 s with the services'
// results delivered between them, and a TestInput that clicks on it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/HeadlessEngine.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/StoreKeys.h"
#include "game/placement/PlacementComponents.h"
#include "game/rewards/PotionShopOnline.h"
#include "game/rewards/RewardsComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/InputComponents.h"
#include "platform/input/TestInput.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/LocalPurchaseService.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTree.h"

namespace rewards_test {

using namespace platform;

class RewardsFixture : public ::testing::Test {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    app::setUpHeadlessEngine();
    Time::reset();
    Random::setSeed(7);
    Input::instance().reset();
    Input::instance().setScreenSize(1280, 720);
    game::CrossSceneInformation::reset();
    game::PotionShopOnline::resetStore();
    MainThreadQueue::instance().clear();
    ServiceDialogs::instance().clear();
    store = LocalStoreConfig{};
    store.catalogue = Resources::instance().root() / "data" / "Products.catalogue.json";
    store.ledger = ":memory:";
    store.locale = "en_US.UTF-8";
    SceneManager::instance().setLoader(
        [this](const std::string& name) {
          return SceneFile::buildScene(name, Json::parse(scenes.at(name)), name + " (test)");
        },
        {});
  }
  void TearDown() override {
    SceneManager::instance().reset();
    game::PotionShopOnline::resetStore();
    PurchaseService::install(nullptr);
    AdService::install(nullptr);
    MainThreadQueue::instance().clear();
    ServiceDialogs::instance().clear();
    Input::instance().reset();
    PrefsStore::resetInstance();
    Time::reset();
    game::CrossSceneInformation::reset();
  }

  /// Installs the services from `ads` and `store` (once, as in one run of the game).
  void installServices() {
    if (!adService) {
      auto service = std::make_unique<HouseAdService>(ads);
      adService = service.get();
      AdService::install(std::move(service));
    }
    if (!purchases) {
      auto service = std::make_unique<LocalPurchaseService>(store);
      purchases = service.get();
      PurchaseService::install(std::move(service));
    }
  }
  /// Loads scene `name` from `scenes` now, with the services installed.
  void load(const std::string& name) {
    installServices();
    SceneManager::instance().loadNow(name);
    frame();
  }
  Scene& scene() { return *SceneManager::instance().activeScene(); }

  void frame() {
    Input::instance().beginFrame();
    loop.frame(kFrame);
    MainThreadQueue::instance().drain();
    AdService::instance().tick(kFrame);
    PurchaseService::instance().tick(kFrame);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i)
      frame();
  }
  void run(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f)); }

  GameObject& object(const std::string& path) {
    GameObject* found = scene().findByPath(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  std::string text(const std::string& path) {
    ui::Text* t = object(path).getComponent<ui::Text>();
    return t ? t->text : "<no text>";
  }
  /// Clicks the centre of an object on screen, as a player would.
  void click(const std::string& path) {
    feed.click(ui::placementOf(object(path)).screen().center());
  }
  /// Clicks the button of the dialog on top that shows this caption.
  void clickDialogButton(const std::string& caption) {
    click("Dialogs/ServiceDialog/Window/Buttons/" + caption);
  }
  bool dialogShown() { return scene().findByPath("Dialogs/ServiceDialog") != nullptr; }

  PrefsStore& prefs() { return PrefsStore::instance(); }

  std::map<std::string, std::string> scenes;
  HouseAdConfig ads;
  LocalStoreConfig store;
  HouseAdService* adService = nullptr;
  LocalPurchaseService* purchases = nullptr;
  FrameLoop loop;
  TestInput feed{Input::instance(), [this] { frame(); }};
};

/// The canvas layer that draws the services' dialogs.
inline const char* kDialogLayer = R"({"name": "Dialogs", "components": [
    {"type": "Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
     "sortingOrder": 100}, {"type": "ServiceDialogView"}]})";

}  // namespace rewards_test

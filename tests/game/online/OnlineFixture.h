#pragma once
// The online menu scene from assets against the embedded online services kept in memory, with
// in-memory prefs, a 1280 × 720 screen, fixed frames of 0.05 s with the main-thread queue drained
// between them, and a TestInput wired to them. Scene loads are only recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/battle/Unit.h"
#include "game/data/CrossSceneInformation.h"
#include "game/data/LevelData.h"
#include "game/data/StoreKeys.h"
#include "game/menu/MenuComponents.h"
#include "game/menu/MenuSeams.h"
#include "game/online/GetArmysPublished.h"
#include "game/online/LoadOnlineArmy.h"
#include "game/online/LoginOnline.h"
#include "game/online/NameGenerator.h"
#include "game/online/OnlineComponents.h"
#include "game/placement/PlacementComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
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
#include "platform/services/MainThreadQueue.h"
#include "platform/services/OnlineServices.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTree.h"

namespace online_test {

using namespace platform;
namespace keys = game::StoreKeys;

class OnlineFixture : public ::testing::Test {
 protected:
  static constexpr float kFrameSeconds = 0.05f;

  void SetUp() override {
    registerCoreComponents();
    registerUiComponents();
    registerAnimComponents();
    registerAudioComponents();
    registerInputComponents();
    registerRenderSceneComponents();
    registerPhysicsComponents();
    registerNavComponents();
    game::registerLevelDataResource();
    game::registerBattleComponents();
    game::registerMenuComponents();
    game::registerPlacementComponents();
    game::registerOnlineComponents();
    Resources::instance().setRoot(Resources::defaultRoot());
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(PrefsStore::kInMemory);
    Time::reset();
    Input::instance().reset();
    Input::instance().setScreenSize(1280, 720);
    MainThreadQueue::instance().clear();
    OnlineServices::configure({});
    game::NameGenerator::reset();
    game::LoadOnlineArmy::reset();
    SceneManager::instance().reset();
    SceneManager::instance().setLoader(nullptr, SceneFile::buildList());
  }
  void TearDown() override {
    scene.reset();
    SceneManager::instance().reset();
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
    game::MenuSeams::reset();
    game::LoadOnlineArmy::reset();
    Input::instance().reset();
    PrefsStore::resetInstance();
    Time::reset();
  }

  PrefsStore& prefs() { return PrefsStore::instance(); }
  AuthService& auth() { return OnlineServices::auth(); }
  CollectionReference armys() { return OnlineServices::documents().collection("armys"); }

  void loadOnlineMenu() {
    scene.reset();
    scene = SceneFile::loadScene("OnlineMenu");
    frame();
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
  void wait(float seconds) { frames(static_cast<int>(seconds / kFrameSeconds + 0.5f)); }
  /// Runs the queue without a scene (services used directly by a test).
  static void settle() {
    for (int i = 0; i < 3; ++i)
      MainThreadQueue::instance().drain();
  }

  GameObject& object(const std::string& path) {
    GameObject* found = scene->findByPath(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
  std::string alert() { return object("Canvas/Alert").getComponent<ui::Text>()->text; }
  ui::InputField& field(const std::string& path) {
    return *object(path).getComponent<ui::InputField>();
  }
  game::LoginOnline& login() { return *scene->findObjectOfType<game::LoginOnline>(); }
  game::GetArmysPublished& armies() { return *scene->findObjectOfType<game::GetArmysPublished>(); }

  void click(const std::string& path) {
    feed.click(ui::placementOf(object(path)).screen().center());
  }
  /// Clicks a field and types into it.
  void typeInto(const std::string& path, const std::string& typed) {
    click(path);
    feed.type(typed);
    frame();
  }

  /// Another player's account writes these fields and his "uid" into his own document; back to
  /// nobody signed in afterwards. Returns his account id.
  std::string publishAs(FieldMap fields) {
    auth().signOut();
    settle();
    Task<AuthUser> other = auth().signInAnonymously();
    settle();
    const std::string id = other.result().userId;
    fields.emplace("uid", id);
    armys().document(id).setMerge(fields);
    auth().signOut();
    settle();
    return id;
  }

  /// The scene a control asked to load, or "" while none.
  static std::string pendingScene() {
    const auto& pending = SceneManager::instance().pendingLoad();
    return pending ? *pending : std::string();
  }

  /// False holds the services' answers back (a slow network) until it is true again.
  bool answersArrive = true;
  std::unique_ptr<Scene> scene;
  FrameLoop loop;
  TestInput feed{Input::instance(), [this] { frame(); }};
};

}  // namespace online_test

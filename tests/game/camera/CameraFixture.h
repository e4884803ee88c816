#pragma once
// A scene built from a document on the game's headless engine set-up: in-memory prefs, the real
// assets (for the SettingsMenu and CamJoystick prefabs), a 1280 × 720 screen, fixed frames and a
// TestInput wired to them. Stand-ins play the placement controller role with just the two animator
// fields the camera reads, registered under the controllers' names.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/HeadlessEngine.h"
#include "game/camera/CamController.h"
#include "game/camera/CameraComponents.h"
#include "game/camera/Settings.h"
#include "game/role/PlacementController.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/TestInput.h"
#include "platform/render/scene/RenderQuality.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiTree.h"

namespace camera_test {

using namespace platform;

/// A placement controller as far as the camera sees one: the grid view and troop panel animators.
template <game::PlacementKind Kind>
class StandInController : public game::PlacementController {
 public:
  Ref<Animator> grid;
  Ref<Animator> leftPanelAnimator;
  template <class V>
  void visit(V& v) {
    v("grid", grid);
    v("leftPanelAnimator", leftPanelAnimator);
  }
  game::PlacementKind kind() const override { return Kind; }
  Animator* gridView() const override { return grid.get(); }
  Animator* troopPanel() const override { return leftPanelAnimator.get(); }
  void selectTroop(int) override {}
  void disableUnit(GameObject&) override {}
  void enableUnit(GameObject&) override {}
  bool mobileMode() const override { return false; }
  std::shared_ptr<game::LevelData> levelAsset() const override { return nullptr; }
  const std::vector<game::Troop>& roster() const override { return roster_; }

 private:
  std::vector<game::Troop> roster_;
};

class CameraFixture : public ::testing::Test {
 protected:
  /// Frame length, seconds; 1/60 unless a test needs one physics step per frame.
  float frameSeconds = 1.0f / 60.0f;

  void SetUp() override {
    app::setUpHeadlessEngine();
    // The camera meets the controllers only through their role: stand-ins take their names.
    auto& registry = ComponentRegistry::instance();
    registry.add<StandInController<game::PlacementKind::Campaign>>("CharacterPlacement");
    registry.add<StandInController<game::PlacementKind::Halloween>>("CharacterPlacementHalloween");
    registry.add<StandInController<game::PlacementKind::Sandbox>>("SandBoxPlacement");
    Time::reset();
    Input::instance().reset();
    Input::instance().setScreenSize(1280, 720);
    game::CamController::resetSpeeds();
    game::Settings::settingsMenu.reset();
    RenderQuality::current() = RenderQuality::preset(3);
    Audio::setMasterVolume(1.0f);
  }
  void TearDown() override {
    scene.reset();
    SceneManager::instance().reset();
    Input::instance().reset();
    PrefsStore::resetInstance();
    Time::reset();
  }

  PrefsStore& prefs() { return PrefsStore::instance(); }

  /// Replaces the scene by one built from a scene document.
  void load(const std::string& document) {
    scene.reset();
    scene = SceneFile::buildScene("CameraTest", Json::parse(document), "test.scene.json");
  }
  void frame() {
    Input::instance().beginFrame();
    loop.frame(*scene, frameSeconds);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i)
      frame();
  }
  GameObject& object(const std::string& path) {
    GameObject* found = scene->findByPath(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  template <class T>
  T& component(const std::string& path) {
    T* found = object(path).getComponent<T>();
    if (!found) throw std::runtime_error("no component on " + path);
    return *found;
  }
  /// Screen centre of an active UI object, pixels.
  Vec2 centreOf(const std::string& path) {
    const auto centre = ui::screenCenterOf(*scene, path);
    if (!centre) throw std::runtime_error("not on screen: " + path);
    return *centre;
  }

  std::unique_ptr<Scene> scene;
  FrameLoop loop;
  TestInput feed{Input::instance(), [this] { frame(); }};
};

}  // namespace camera_test

#pragma once
// A scene with an 800 × 600 screen, a frame function that begins the input frame and runs the
// scene, a TestInput wired to it, and builders for canvases and rectangles placed in pixels.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/TestInput.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"

namespace ui_test {

using namespace platform;
using namespace platform::ui;

/// A target for bindings: counts calls and keeps the last argument.
class CallRecorder : public Behaviour {
 public:
  int hits = 0;
  int lastInt = -1;
  void hit() { ++hits; }
  void took(int value) {
    ++hits;
    lastInt = value;
  }
  template <class V>
  void visit(V&) {}
};

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kWidth = 800.0f;
  static constexpr float kHeight = 600.0f;

  void SetUp() override {
    registerUiComponents();
    ComponentRegistry::instance()
        .add<CallRecorder>("CallRecorder")
        .operation("hit", &CallRecorder::hit)
        .operation("took", &CallRecorder::took);
    Time::reset();
    Input::instance().reset();
    Input::instance().setScreenSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  }
  void TearDown() override { Input::instance().reset(); }

  void frame() {
    Input::instance().beginFrame();
    loop.frame(*scene, 1.0f / 60.0f);
  }
  /// Replaces the scene by one built from a scene document.
  void load(const std::string& document) {
    scene = SceneFile::buildScene("UiTest", Json::parse(document), "test.scene.json");
  }
  EventSystem& events() { return scene->system<EventSystem>(); }

  /// A root canvas at one pixel per unit.
  GameObject& makeCanvas(const std::string& name = "Canvas") {
    GameObject& object = scene->createObject(name);
    object.addComponent<RectTransform>();
    object.addComponent<Canvas>();
    return object;
  }
  /// A rectangle at `min` with `size`, in the parent's units from its bottom-left corner.
  GameObject& makeRect(const std::string& name, GameObject& parent, Vec2 min, Vec2 size) {
    GameObject& object = scene->createObject(name, &parent.transform());
    auto& rt = object.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 0.0f};
    rt.anchoredPosition = min;
    rt.sizeDelta = size;
    return object;
  }
  Button& makeButton(const std::string& name, GameObject& parent, Vec2 min, Vec2 size) {
    GameObject& object = makeRect(name, parent, min, size);
    object.addComponent<Image>();
    return object.addComponent<Button>();
  }

  std::unique_ptr<Scene> scene = std::make_unique<Scene>("UiTest");
  FrameLoop loop;
  TestInput feed{Input::instance(), [this] { frame(); }};
};

}  // namespace ui_test

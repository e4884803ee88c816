#pragma once
// A scene with a unit-like hierarchy (Unit/Body/Arm), a frame loop at 1/60 s, and helpers that
// build clips and controllers from JSON written in the test.

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/time/FrameLoop.h"

namespace testing_support {

class AnimFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    platform::registerAnimComponents();
    platform::Resources::instance().clear();
    platform::Time::reset();
    unit = &scene.createObject("Unit");
    body = &scene.createObject("Body", &unit->transform());
    arm = &scene.createObject("Arm", &body->transform());
  }
  void TearDown() override { platform::Time::reset(); }

  void frames(int count) {
    for (int i = 0; i < count; ++i)
      loop.frame(scene, kFrame);
  }

  /// A clip named `name`, also stored in Resources so controllers find it.
  std::shared_ptr<platform::AnimationClip> clip(const std::string& name,
                                                const platform::Json& document) {
    auto made = platform::AnimationClip::fromJson(document, name, name + ".clip.json");
    platform::Resources::instance().put<platform::AnimationClip>(name, made);
    return made;
  }
  std::shared_ptr<platform::AnimatorController> controller(const platform::Json& document) {
    return platform::AnimatorController::fromJson(document, "Test", "Test.controller.json");
  }
  /// An animator on the unit running `document`.
  platform::Animator& animate(const platform::Json& document) {
    auto& animator = unit->addComponent<platform::Animator>();
    animator.controller = controller(document);
    return animator;
  }

  platform::Scene scene{"Anim"};
  platform::FrameLoop loop;
  platform::GameObject* unit = nullptr;
  platform::GameObject* body = nullptr;
  platform::GameObject* arm = nullptr;
};

}  // namespace testing_support

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/SceneFile.h"
#include "platform/core/Transform.h"
#include "tests/platform/anim/AnimFixture.h"

using namespace platform;
using testing_support::AnimFixture;

namespace {

// An assets folder of its own, removed afterwards.
class AnimAssetTest : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    root = std::filesystem::temp_directory_path() /
           ("ironfield-anim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "anim");
  }
  void TearDown() override {
    Resources::instance().setRoot(Resources::defaultRoot());
    std::filesystem::remove_all(root);
    AnimFixture::TearDown();
  }
  void write(const std::string& file, const std::string& text) {
    std::ofstream(root / "anim" / file) << text;
  }
  std::string loadError(const std::string& controllerText) {
    write("Broken.controller.json", controllerText);
    Resources::instance().setRoot(root);
    try {
      Resources::instance().loadTyped(typeid(AnimatorController), "Broken");
    } catch (const ResourceError& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path root;
};

const char* const kSwing = R"({"length": 0.5, "loop": true, "curves": [
    {"path": "Body/Arm", "property": "localPosition.y", "keys": [[0, 0], [0.5, 1]]}]})";

}  // namespace

TEST_F(AnimAssetTest, SceneAnimatorLoadsItsControllerAndClipsByName) {
  write("Swing.clip.json", kSwing);
  write("Knight.controller.json", R"({
    "parameters": [{"name": "Start", "type": "bool", "default": true}],
    "states": [{"name": "Swing", "clip": "Swing", "speed": 2}]})");
  Resources::instance().setRoot(root);
  auto loaded = SceneFile::buildScene("Test", Json::parse(R"({"objects": [
      {"name": "Unit", "components": [{"type": "Animator", "controller": "Knight"}],
       "children": [{"name": "Body", "children": [{"name": "Arm"}]}]}]})"),
                                      "Test.scene.json");
  auto* animator = loaded->find("Unit")->getComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(animator->controller, nullptr);
  EXPECT_EQ(animator->controller->name, "Knight");
  EXPECT_TRUE(animator->getBool("Start")) << "the declared default";
  EXPECT_TRUE(animator->controller->states[0].loop) << "a state loops like its clip by default";

  for (int i = 0; i < 6; ++i)
    loop.frame(*loaded, kFrame);  // 0.1 s at speed 2
  EXPECT_NEAR(loaded->findByPath("Unit/Body/Arm")->transform().localPosition.y, 0.4f, 1e-4f);

  // The copy of a unit runs the same controller from its defaults.
  GameObject& copy = loaded->instantiate(*loaded->find("Unit"));
  EXPECT_EQ(copy.getComponent<Animator>()->controller, animator->controller);
}

TEST_F(AnimAssetTest, BrokenFilesAreRefusedNamingTheField) {
  write("Swing.clip.json", kSwing);
  write("Backwards.clip.json", R"({"curves": [{"property": "localPosition.x",
                                    "keys": [[1, 0], [0.5, 1]]}]})");
  write("Unknown.clip.json", R"({"curves": [{"property": "Glow.power", "keys": [[0, 1]]}]})");
  struct Case {
    const char* controller;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {R"({"states": []})", "states: needs at least one state"},
      {R"({"states": [{"name": "A", "clip": "Missing"}]})",
       "states[0].clip: no resource \"Missing\""},
      {R"({"states": [{"name": "A", "clip": "Backwards"}]})",
       "curves[0].keys[1]: keys must be in ascending time"},
      {R"({"states": [{"name": "A", "clip": "Unknown"}]})",
       "curves[0].property: unknown property \"Glow.power\""},
      {R"({"states": [{"name": "A"}], "entry": "B"})", "entry: no state \"B\""},
      {R"({"states": [{"name": "A", "sped": 2}]})", "states[0].sped: unknown field"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "transitions[0]: a transition needs conditions or an exit time"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [
          {"parameter": "Attacking", "mode": "true"}]}]})",
       "transitions[0].conditions[0].parameter: no parameter \"Attacking\" is declared"},
      {R"({"parameters": [{"name": "Attacking", "type": "bool"}], "states": [{"name": "A"}],
          "transitions": [{"from": "any", "to": "A", "conditions": [
          {"parameter": "Attacking", "mode": "greater", "threshold": 1}]}]})",
       "conditions[0].mode: a bool parameter is tested with \"true\" or \"false\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller);
    const std::string message = loadError(c.controller);
    EXPECT_NE(message.find("Broken.controller.json"), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

TEST_F(AnimAssetTest, PanelClipsSlideAndFadeThroughUiPropertiesWithNoGameModuleLoaded) {
  write("Slide.clip.json", R"({"length": 1, "curves": [
      {"property": "CanvasGroup.alpha", "keys": [[0, 0], [1, 1]]},
      {"property": "RectTransform.anchoredPosition.x", "keys": [[0, -300], [1, 0]]},
      {"property": "RectTransform.anchoredPosition.y", "keys": [[0, 40], [1, 0]]}]})");
  EXPECT_EQ(loadError(R"({"states": [{"name": "In", "clip": "Slide"}]})"), "");
}

#include <gtest/gtest.h>

#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/time/FrameLoop.h"

using namespace platform;

namespace {
// Static state of the game survives scene loads.
int runsSeen = 0;

class Counter : public Behaviour {
 public:
  template <class V>
  void visit(V&) {}
  void update() override {
    ++runsSeen;
    SceneManager::instance().loadScene(1);
  }
};
}  // namespace

TEST(SceneManagerTest, LoadTakesEffectAtEndOfFrameAndStaticStateSurvives) {
  ComponentRegistry::instance().add<Counter>("Counter");
  const Json first =
      Json::parse(R"({"objects": [{"name": "One", "components": [{"type": "Counter"}]}]})");
  const Json second = Json::parse(R"({"objects": [{"name": "Two"}]})");
  SceneManager::instance().setLoader(
      [&](const std::string& name) {
        return SceneFile::buildScene(name, name == "First" ? first : second, name + ".scene.json");
      },
      {"First", "Second"});
  SceneManager::instance().loadNow("First");
  FrameLoop loop;
  loop.frame(1.0f / 60.0f);
  EXPECT_EQ(runsSeen, 1) << "the frame that asked for the load ran to its end";
  ASSERT_NE(SceneManager::instance().activeScene(), nullptr);
  EXPECT_EQ(SceneManager::instance().activeScene()->name(), "Second");
  EXPECT_EQ(SceneManager::instance().activeScene()->buildIndex, 1);
  loop.frame(1.0f / 60.0f);
  EXPECT_EQ(runsSeen, 1);
  SceneManager::instance().reset();
}

TEST(SceneManagerTest, BrokenSceneKeepsTheOldOne) {
  SceneManager::instance().setLoader(
      [](const std::string& name) -> std::unique_ptr<Scene> {
        if (name == "Broken") throw SceneLoadError("Broken.scene.json: object \"X\": bad");
        return std::make_unique<Scene>(name);
      },
      {"Good", "Broken"});
  SceneManager::instance().loadNow("Good");
  SceneManager::instance().loadScene("Broken");
  const auto error = SceneManager::instance().applyPendingLoad();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(SceneManager::instance().activeScene()->name(), "Good");
  SceneManager::instance().reset();
}

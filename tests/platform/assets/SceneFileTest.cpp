#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "tests/platform/core/Recorder.h"

using namespace platform;
using testing_support::Recorder;

namespace {

// A control that calls a bound operation, as a button would.
class Caller : public Behaviour {
 public:
  std::vector<OperationBinding> onClick;
  template <class V>
  void visit(V& v) {
    v("onClick", onClick);
  }
  void click() {
    for (const auto& b : onClick)
      b.invoke();
  }
};

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::registerRecorder();
    ComponentRegistry::instance().add<Caller>("Caller");
  }
  std::string loadError(const char* text) {
    try {
      SceneFile::buildScene("Broken", Json::parse(text), "broken.scene.json");
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "";
  }
};

const char* kGood = R"({"objects": [
  {"name": "Controller", "components": [{"type": "Recorder", "label": "ctl", "counter": 2}]},
  {"name": "Canvas", "children": [
    {"name": "Start", "tag": "UI", "position": [1, 2, 3],
     "components": [{"type": "Caller", "onClick": [
        {"target": "Controller", "call": "Recorder.bump"},
        {"target": "Controller", "call": "Recorder.add", "arg": 10}]},
       {"type": "Recorder", "label": "btn", "friendObject": "Controller", "friendRecorder": "Controller"}]}
  ]}
]})";

}  // namespace

TEST_F(SceneFileTest, BuildsObjectsFieldsReferencesAndBindings) {
  auto scene = SceneFile::buildScene("Good", Json::parse(kGood), "good.scene.json");
  GameObject* controller = scene->find("Controller");
  GameObject* start = scene->find("Canvas/Start");
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->tag(), "UI");
  EXPECT_TRUE(approxEqual(start->transform().position(), {1, 2, 3}));
  auto* button = start->getComponent<Recorder>();
  EXPECT_EQ(button->friendObject.get(), controller);
  EXPECT_EQ(button->friendRecorder.get(), controller->getComponent<Recorder>());
  start->getComponent<Caller>()->click();
  EXPECT_EQ(controller->getComponent<Recorder>()->counter, 2 + 1 + 10);
  const Json dump = SceneFile::dump(*scene);
  EXPECT_EQ(dump["objects"][2]["path"], "Canvas/Start");
  EXPECT_EQ(dump["objects"][2]["components"][1]["friendObject"], "Controller");
}

TEST_F(SceneFileTest, BrokenFilesAreRefusedNamingFileObjectAndField) {
  struct Case {
    const char* document;
    const char* expected;
  };
  // document                                                    message
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "broken.scene.json: object \"A\": components[0].type: unknown component \"Nope\""},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "colour": 1}]}]}]})",
       "broken.scene.json: object \"A/B\": Recorder.colour: unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": "many"}]}]})",
       "broken.scene.json: object \"A\": Recorder.counter: expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "friendObject": "Ghost"}]}]})",
       "broken.scene.json: object \"A\": Recorder.friendObject: dangling reference \"Ghost\": no "
       "such object in this file"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Caller", "onClick": [{"target": "A", "call": "Nope.fly"}]}]}]})",
       "broken.scene.json: object \"A\": Caller.onClick: [0]: call: unknown component \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Caller", "onClick": [{"target": "A", "call": "Recorder.fly"}]}]}]})",
       "broken.scene.json: object \"A\": Caller.onClick: [0]: call: unknown operation "
       "\"Recorder.fly\""},
      {R"({"objects": [{"name": "A", "colour": 1}]})",
       "broken.scene.json: object \"A\": colour: unknown object key"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(loadError(c.document), c.expected) << c.document;
}

TEST_F(SceneFileTest, SeveralComponentsOfOneTypeEachKeepTheirFieldsAndACopyOverridesThemInOrder) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::path(::testing::TempDir()) / ("ironfield-pair-" + std::to_string(::getpid()));
  fs::create_directories(root / "prefabs");
  std::ofstream(root / "prefabs" / "Pair.prefab.json")
      << R"({"name": "Pair", "components": [{"type": "Recorder", "label": "a"},
                                             {"type": "Recorder", "label": "b"}]})";
  Resources::instance().setRoot(root);
  auto scene = SceneFile::buildScene("Pairs", Json::parse(R"({"objects": [
    {"name": "Plain", "components": [{"type": "Recorder", "label": "x"}, {"type": "Recorder", "label": "y"}]},
    {"name": "Copy", "prefab": "Pair", "components": [{"type": "Recorder", "label": "a2"},
                                                      {"type": "Recorder", "label": "b2", "counter": 4},
                                                      {"type": "Recorder", "label": "c"}]},
    {"name": "Untouched", "prefab": "Pair"}]})"),
                                     "pairs.scene.json");
  auto labels = [&](const char* path) {
    std::string out;
    for (const Recorder* r : scene->find(path)->getComponents<Recorder>())
      out += r->label + std::to_string(r->counter) + " ";
    return out;
  };
  EXPECT_EQ(labels("Plain"), "x0 y0 ");
  EXPECT_EQ(labels("Copy"), "a20 b24 c0 ");
  EXPECT_EQ(labels("Untouched"), "a0 b0 ");
  scene.reset();
  fs::remove_all(root);
  Resources::instance().setRoot(Resources::defaultRoot());
}

TEST_F(SceneFileTest, InvalidJsonNamesTheFile) {
  SceneManager::instance().setLoader(
      [](const std::string& name) { return SceneFile::loadScene(name); }, {});
  try {
    SceneFile::loadScene("DoesNotExist");
    FAIL();
  } catch (const SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("DoesNotExist.scene.json"), std::string::npos);
  }
}

TEST(ResourcesTest, TheSameFolderAgainKeepsLoadedPrefabsAnotherOneStartsAfresh) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::path(::testing::TempDir()) / ("ironfield-resources-" + std::to_string(::getpid()));
  fs::create_directories(root / "prefabs");
  std::ofstream(root / "prefabs" / "Crate.prefab.json") << R"({"name": "Crate"})";
  Resources& resources = Resources::instance();
  resources.setRoot(root);
  const GameObject* crate = &resources.prefab("Crate");
  // What a unit holds on to survives a second set-up of the same folder, however it is named.
  resources.setRoot(root / "prefabs" / "..");
  EXPECT_EQ(&resources.prefab("Crate"), crate);
  // Another folder without it: the crate is gone.
  fs::create_directories(root / "empty");
  resources.setRoot(root / "empty");
  EXPECT_THROW(resources.prefab("Crate"), ResourceError);
  fs::remove_all(root);
  resources.setRoot(Resources::defaultRoot());
}

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/time/FrameLoop.h"
#include "tests/platform/core/Recorder.h"

using namespace platform;
using testing_support::journal;
using testing_support::Recorder;

namespace {

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::registerRecorder();
    Time::reset();
    journal().clear();
  }
  void frame() { loop.frame(scene, 1.0f / 60.0f); }
  Scene scene{"Test"};
  FrameLoop loop;
};

std::vector<std::string> without(const std::vector<std::string>& lines, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l.size() < suffix.size() || l.compare(l.size() - suffix.size(), suffix.size(), suffix) != 0)
      out.push_back(l);
  }
  return out;
}

}  // namespace

TEST_F(LifecycleTest, LoadedObjectsAwakeBeforeAnyStartAndStartBeforeFirstUpdate) {
  scene.beginLoading();
  auto& a = scene.createObject("A").addComponent<Recorder>();
  a.label = "a";
  auto& b = scene.createObject("B").addComponent<Recorder>();
  b.label = "b";
  scene.endLoading();
  frame();
  const std::vector<std::string> expected = {
      "a.awake", "b.awake",  "a.onEnable", "b.onEnable",   "a.start",
      "b.start", "a.update", "b.update",   "a.lateUpdate", "b.lateUpdate"};
  EXPECT_EQ(without(journal(), ".fixedUpdate"), expected);
}

TEST_F(LifecycleTest, StartWaitsForFirstEnableAndRunsOnce) {
  auto& object = scene.createObject("A");
  auto& r = object.addComponent<Recorder>();
  r.setEnabled(false);
  journal().clear();
  frame();
  EXPECT_TRUE(without(journal(), "x").empty()) << "a disabled behaviour gets no callbacks";
  r.setEnabled(true);
  frame();
  r.setEnabled(false);
  r.setEnabled(true);
  frame();
  const auto lines = without(journal(), ".fixedUpdate");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r.start"), 1);
  EXPECT_EQ(lines.front(), "r.onEnable");
  EXPECT_EQ(lines[1], "r.start");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r.onDisable"), 1);
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildren) {
  auto& parent = scene.createObject("P");
  auto& child = scene.createObject("C", &parent.transform());
  child.addComponent<Recorder>().label = "c";
  journal().clear();
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  parent.setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c.onDisable", "c.onEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndEmptiesRefs) {
  auto& target = scene.createObject("Target");
  auto& r = target.addComponent<Recorder>();
  Ref<GameObject> objectRef(&target);
  Ref<Recorder> componentRef(&r);
  frame();
  scene.destroy(&target);
  EXPECT_TRUE(objectRef) << "still there until the end of the frame";
  journal().clear();
  frame();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(scene.find("Target"), nullptr);
  const auto lines = without(journal(), ".fixedUpdate");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "r.onDisable");
  EXPECT_EQ(lines.back(), "r.onDestroy");
}

TEST_F(LifecycleTest, StaleRefStaysEmptyWhenSlotIsReused) {
  auto* first = &scene.createObject("First");
  Ref<GameObject> ref(first);
  scene.destroy(first);
  scene.flushDestroyed();
  auto& second = scene.createObject("Second");  // may reuse the slot
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<GameObject>(&second));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  auto& object = scene.createObject("A");
  auto& r = object.addComponent<Recorder>();
  Ref<Recorder> ref(&r);
  scene.destroy(&r);
  scene.flushDestroyed();
  EXPECT_FALSE(ref);
  EXPECT_EQ(object.getComponent<Recorder>(), nullptr);
  EXPECT_EQ(scene.find("A"), &object);
}

TEST_F(LifecycleTest, ComponentRefsReadBeforeARemovalSeeIt) {
  auto& object = scene.createObject("A");
  auto& kept = object.addComponent<Recorder>();
  auto& gone = object.addComponent<Recorder>();
  Ref<Recorder> keptRef(&kept);
  Ref<Recorder> goneRef(&gone);
  ASSERT_TRUE(keptRef);
  ASSERT_TRUE(goneRef);
  const Ref<Recorder> copy = goneRef;
  scene.destroy(&gone);
  EXPECT_TRUE(goneRef) << "still there until the end of the frame";
  scene.flushDestroyed();
  EXPECT_FALSE(goneRef);
  EXPECT_FALSE(copy);
  EXPECT_EQ(keptRef.get(), &kept);
}

namespace {
// Has work in one phase only: the scene stops calling the empty ones, never this one.
struct LateOnly : Behaviour {
  int calls = 0;
  void lateUpdate() override { ++calls; }
};
}  // namespace

TEST_F(LifecycleTest, ABehaviourWithOnePhaseKeepsBeingCalledInIt) {
  auto& object = scene.createObject("A");
  auto& late = object.addComponent<LateOnly>();
  auto& r = object.addComponent<Recorder>();
  r.label = "r";
  for (int i = 0; i < 3; ++i)
    frame();
  EXPECT_EQ(late.calls, 3);
  const auto lines = journal();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r.update"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r.lateUpdate"), 3);
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
  auto& object = scene.createObject("A");
  Ref<GameObject> ref(&object);
  scene.destroy(&object, 1.0f);
  for (int i = 0; i < 59; ++i)
    frame();
  EXPECT_TRUE(ref);
  Time::timeScale = 0.0f;
  for (int i = 0; i < 120; ++i)
    frame();
  EXPECT_TRUE(ref) << "game time stands still at time scale 0";
  Time::timeScale = 1.0f;
  frame();
  frame();
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
  auto& r = scene.createObject("A").addComponent<Recorder>();
  (void)r;
  journal().clear();
  for (int i = 0; i < 60; ++i)
    frame();  // one second at 60 frames per second
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.fixedUpdate"), 50);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.update"), 60);
  journal().clear();
  Time::timeScale = 0.0f;
  for (int i = 0; i < 10; ++i)
    frame();
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.fixedUpdate"), 0);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.update"), 10)
      << "update runs at time scale 0 too";
}

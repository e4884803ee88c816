#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "tests/platform/core/Recorder.h"

using namespace platform;
using testing_support::Recorder;

class InstantiateTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::registerRecorder(); }
  Scene scene{"Test"};
};

TEST_F(InstantiateTest, DeepCopyRenamesRootOnlyAndRepointsInnerReferences) {
  GameObject& outside = scene.createObject("Outside");
  GameObject& root = scene.createObject("Unit");
  root.setTag("Knight");
  GameObject& health = scene.createObject("Health", &root.transform());
  health.transform().localPosition = {0, 2, 0};
  auto& rootRecorder = root.addComponent<Recorder>();
  auto& healthRecorder = health.addComponent<Recorder>();
  rootRecorder.friendObject.reset(&health);            // inside the copied hierarchy
  rootRecorder.friendRecorder.reset(&healthRecorder);  // inside, a component
  healthRecorder.friendObject.reset(&outside);         // outside: kept
  rootRecorder.counter = 7;
  // Bound calls, as a button's: one aimed inside the hierarchy, one outside.
  rootRecorder.calls.resize(2);
  rootRecorder.calls[0].target.reset(&health);
  rootRecorder.calls[1].target.reset(&outside);

  GameObject& copy = scene.instantiate(root, {5, 0, 5}, quatFromEuler({0, 90, 0}));

  EXPECT_EQ(copy.name, "Unit(Clone)");
  EXPECT_EQ(copy.tag(), "Knight");
  ASSERT_EQ(copy.transform().childCount(), 1);
  GameObject& copiedHealth = copy.transform().child(0)->gameObject();
  EXPECT_EQ(copiedHealth.name, "Health");
  EXPECT_TRUE(approxEqual(copiedHealth.transform().position(), {5, 2, 5}));

  auto* copiedRoot = copy.getComponent<Recorder>();
  auto* copiedInner = copiedHealth.getComponent<Recorder>();
  ASSERT_NE(copiedRoot, &rootRecorder);
  EXPECT_EQ(copiedRoot->counter, 7);
  EXPECT_EQ(copiedRoot->friendObject.get(), &copiedHealth);
  EXPECT_EQ(copiedRoot->friendRecorder.get(), copiedInner);
  EXPECT_EQ(copiedInner->friendObject.get(), &outside);
  ASSERT_EQ(copiedRoot->calls.size(), 2u);
  EXPECT_EQ(copiedRoot->calls[0].target.get(), &copiedHealth);
  EXPECT_EQ(copiedRoot->calls[1].target.get(), &outside);
  EXPECT_EQ(rootRecorder.calls[0].target.get(), &health);  // the original keeps its own
  EXPECT_EQ(scene.countWithTag("Knight"), 2);
}

TEST_F(InstantiateTest, CopyOfInactiveObjectStaysInactiveAndUncounted) {
  GameObject& original = scene.createObject("Hidden");
  original.setTag("Enemy");
  original.setActive(false);
  GameObject& copy = scene.instantiate(original);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(scene.countWithTag("Enemy"), 0);
  copy.setActive(true);
  EXPECT_EQ(scene.countWithTag("Enemy"), 1);
}

TEST_F(InstantiateTest, CopyUnderAParentKeepsTheLocalPose) {
  GameObject& panel = scene.createObject("Panel");
  panel.transform().localPosition = {100, 50, 0};
  GameObject& original = scene.createObject("Cell");
  original.transform().localPosition = {3, 4, 0};
  GameObject& copy = scene.instantiate(original, &panel.transform());
  EXPECT_TRUE(approxEqual(copy.transform().localPosition, {3, 4, 0}));
  EXPECT_TRUE(approxEqual(copy.transform().position(), {103, 54, 0}));
}

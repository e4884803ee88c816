#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "tests/platform/core/Recorder.h"

using namespace platform;
using testing_support::Recorder;

TEST(QueryTest, TagQueriesReturnActiveObjectsInCreationOrder) {
  Scene scene;
  GameObject& a = scene.createObject("A");
  GameObject& b = scene.createObject("B");
  GameObject& c = scene.createObject("C");
  c.setTag("Enemy");
  a.setTag("Enemy");  // tagged later but created first
  b.setTag("Enemy");
  b.setActive(false);
  EXPECT_EQ(scene.findWithTag("Enemy"), (std::vector<GameObject*>{&a, &c}));
  EXPECT_EQ(scene.countWithTag("Enemy"), 2);
  EXPECT_EQ(scene.findFirstWithTag("Enemy"), &a);
  b.setActive(true);
  EXPECT_EQ(scene.findWithTag("Enemy"), (std::vector<GameObject*>{&a, &b, &c}));
  a.setTag("Knight");
  EXPECT_EQ(scene.countWithTag("Enemy"), 2);
  EXPECT_EQ(scene.countWithTag("Knight"), 1);
  scene.destroy(&c);
  EXPECT_EQ(scene.countWithTag("Enemy"), 2) << "counted until the end of the frame";
  scene.flushDestroyed();
  EXPECT_EQ(scene.countWithTag("Enemy"), 1);
}

TEST(QueryTest, ChildOfInactiveParentIsNotCounted) {
  Scene scene;
  GameObject& parent = scene.createObject("P");
  GameObject& child = scene.createObject("C", &parent.transform());
  child.setTag("Knight");
  parent.setActive(false);
  EXPECT_EQ(scene.countWithTag("Knight"), 0);
  EXPECT_TRUE(scene.findWithTag("Knight").empty());
  parent.setActive(true);
  EXPECT_EQ(scene.countWithTag("Knight"), 1);
}

TEST(QueryTest, ComponentQueriesSkipInactiveObjectsButIncludeDisabledComponents) {
  testing_support::registerRecorder();
  Scene scene;
  auto& first = scene.createObject("1").addComponent<Recorder>();
  auto& second = scene.createObject("2").addComponent<Recorder>();
  auto& third = scene.createObject("3").addComponent<Recorder>();
  second.setEnabled(false);
  third.gameObject().setActive(false);
  EXPECT_EQ(scene.findObjectsOfType<Recorder>(), (std::vector<Recorder*>{&first, &second}));
  EXPECT_EQ(scene.findObjectOfType<Recorder>(), &first);
  EXPECT_EQ(scene.find("2"), &second.gameObject());
  EXPECT_EQ(scene.find("3"), nullptr);
  EXPECT_EQ(scene.findByPath("3"), &third.gameObject());
}

TEST(QueryTest, PathsAndSiblingOrder) {
  Scene scene;
  GameObject& panel = scene.createObject("Panel");
  for (int i = 0; i < 3; ++i)
    scene.createObject(std::to_string(i), &panel.transform());
  GameObject& arrow = scene.createObject("Arrow", &panel.transform());
  arrow.transform().setSiblingIndex(0);
  EXPECT_EQ(panel.transform().child(0), &arrow.transform());
  arrow.transform().setSiblingIndex(3);
  EXPECT_EQ(panel.transform().child(3), &arrow.transform());
  EXPECT_EQ(panel.transform().child(1)->gameObject().name, "1");
  EXPECT_EQ(scene.find("Panel/2"), &panel.transform().child(2)->gameObject());
}

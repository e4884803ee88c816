#include <gtest/gtest.h>

#include <algorithm>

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

// A battle frees units in any order from lists of thousands: the queries, the counts and the
// root order must come out as if each had been erased on its own, also once freed slots are
// reused by new objects.
TEST(QueryTest, FreeingObjectsInAnyOrderKeepsTagAndRootOrder) {
  Scene scene;
  std::vector<GameObject*> tagged, roots;
  for (int i = 0; i < 40; ++i) {
    GameObject& o = scene.createObject(std::to_string(i));
    roots.push_back(&o);
    if (i % 4 != 3) {
      o.setTag("Enemy");
      tagged.push_back(&o);
    }
  }
  EXPECT_TRUE(scene.findWithTag("Untagged").empty()) << "untagged objects are not indexed";
  // Rounds of frees (indices into the roots left by the round before): scattered, then most of
  // the rest; then new objects after the holes.
  for (const std::vector<int>& round :
       {std::vector<int>{5, 17, 2, 33, 0, 39},
        {1, 4, 8, 9, 10, 12, 13, 14, 16, 20, 21, 22, 24, 25, 26, 28}}) {
    std::vector<GameObject*> gone;
    for (int index : round)
      gone.push_back(roots[static_cast<size_t>(index)]);
    for (GameObject* o : gone)
      scene.destroy(o);
    scene.flushDestroyed();
    auto alive = [&](GameObject* o) {
      return std::find(gone.begin(), gone.end(), o) == gone.end();
    };
    std::erase_if(tagged, [&](GameObject* o) { return !alive(o); });
    std::erase_if(roots, [&](GameObject* o) { return !alive(o); });
    EXPECT_EQ(scene.findWithTag("Enemy"), tagged);
    EXPECT_EQ(scene.countWithTag("Enemy"), static_cast<int>(tagged.size()));
    ASSERT_EQ(scene.rootTransforms().size(), roots.size());
    for (size_t i = 0; i < roots.size(); ++i) {
      EXPECT_EQ(&scene.rootTransforms()[i]->gameObject(), roots[i]);
      EXPECT_EQ(roots[i]->transform().siblingIndex(), static_cast<int>(i));
    }
  }
  GameObject& late = scene.createObject("late");
  late.setTag("Enemy");
  tagged.front()->setTag("Knight");
  tagged.front()->setTag("Enemy");  // back into its own place in creation order
  tagged.push_back(&late);
  roots.push_back(&late);
  EXPECT_EQ(scene.findWithTag("Enemy"), tagged);
  EXPECT_EQ(&scene.rootTransforms().back()->gameObject(), &late);
  roots.front()->transform().setSiblingIndex(3);
  EXPECT_EQ(roots.front()->transform().siblingIndex(), 3);
  EXPECT_EQ(scene.find(late.name), &late);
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

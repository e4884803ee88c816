#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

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

namespace {
// In its update, enables or disables another behaviour.
struct Switcher : Behaviour {
  Behaviour* target = nullptr;
  bool enable = false;
  void update() override {
    journal().push_back("s.update");
    if (target) target->setEnabled(enable);
  }
};

std::vector<std::string> updates() {
  std::vector<std::string> out;
  for (const auto& l : journal()) {
    if (l.ends_with(".update")) out.push_back(l);
  }
  journal().clear();
  return out;
}
}  // namespace

TEST_F(LifecycleTest, UpdatesFollowCreationOrderThroughSwitchesDestroysAndNewBehaviours) {
  auto& s = scene.createObject("A").addComponent<Switcher>();
  auto& b = s.gameObject().addComponent<Recorder>();
  b.label = "b";
  s.gameObject().addComponent<Recorder>().label = "c";
  s.target = &b;
  frame();  // switched off before its turn comes: skipped in the same phase
  EXPECT_EQ(updates(), (std::vector<std::string>{"s.update", "c.update"}));
  s.enable = true;
  frame();  // switched back on before its turn: called in the same phase
  EXPECT_EQ(updates(), (std::vector<std::string>{"s.update", "b.update", "c.update"}));
  s.target = nullptr;
  scene.destroy(&b);
  scene.flushDestroyed();
  scene.createObject("D").addComponent<Recorder>().label = "d";  // made after c: runs after it
  frame();
  frame();
  EXPECT_EQ(updates(), (std::vector<std::string>{"s.update", "c.update", "d.update", "s.update",
                                                 "c.update", "d.update"}));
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

namespace {
// A Recorder that also runs an action of the test in its start and in its onDestroy.
struct Hooked : Recorder {
  std::function<void()> whenStarted;
  std::function<void()> whenDestroyed;

 protected:
  void start() override {
    Recorder::start();
    if (whenStarted) whenStarted();
  }
  void onDestroy() override {
    Recorder::onDestroy();
    if (whenDestroyed) whenDestroyed();
  }
};

// Adds a T labelled `label` before it is attached, so its first callbacks carry the label.
template <class T = Recorder>
T& addLabelled(GameObject& object, const std::string& label) {
  auto made = std::make_unique<T>();
  made->label = label;
  T& component = *made;
  object.attach(std::move(made));
  return component;
}

// The lines of `lines` that end with one of `suffixes`.
std::vector<std::string> only(const std::vector<std::string>& lines,
                              std::initializer_list<std::string> suffixes) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    for (const std::string& s : suffixes) {
      if (l.size() >= s.size() && l.compare(l.size() - s.size(), s.size(), s) == 0)
        out.push_back(l);
    }
  }
  return out;
}
}  // namespace

TEST_F(LifecycleTest, DestroyingAParentTakesItsWholeHierarchyAndEmptiesEveryRefIntoIt) {
  auto& parent = scene.createObject("Parent");
  parent.addComponent<Recorder>().label = "p";
  auto& child = scene.createObject("Child", &parent.transform());
  auto& childRecorder = child.addComponent<Recorder>();
  childRecorder.label = "c";
  auto& grandchild = scene.createObject("Grandchild", &child.transform());
  auto& grandchildRecorder = grandchild.addComponent<Recorder>();
  grandchildRecorder.label = "g";
  // A child already switched off had its onDisable then; it gets only onDestroy now.
  auto& hidden = scene.createObject("Hidden", &parent.transform());
  auto& hiddenRecorder = hidden.addComponent<Recorder>();
  hiddenRecorder.label = "h";
  frame();
  hidden.setActive(false);
  const Ref<GameObject> refs[] = {Ref<GameObject>(&child), Ref<GameObject>(&grandchild),
                                  Ref<GameObject>(&hidden)};
  const Ref<Recorder> recorderRefs[] = {Ref<Recorder>(&childRecorder),
                                        Ref<Recorder>(&grandchildRecorder),
                                        Ref<Recorder>(&hiddenRecorder)};
  journal().clear();

  scene.destroy(&parent);
  frame();

  for (const Ref<GameObject>& ref : refs)
    EXPECT_FALSE(ref);
  for (const Ref<Recorder>& ref : recorderRefs)
    EXPECT_FALSE(ref);
  EXPECT_EQ(scene.find("Grandchild"), nullptr);
  EXPECT_TRUE(scene.rootTransforms().empty());
  const auto ends = only(journal(), {".onDisable", ".onDestroy"});
  for (const std::string label : {"p", "c", "g"}) {
    SCOPED_TRACE(label);
    const auto disabled = std::find(ends.begin(), ends.end(), label + ".onDisable");
    const auto destroyed = std::find(ends.begin(), ends.end(), label + ".onDestroy");
    ASSERT_NE(disabled, ends.end());
    ASSERT_NE(destroyed, ends.end());
    EXPECT_LT(disabled, destroyed);
  }
  EXPECT_EQ(std::count(ends.begin(), ends.end(), "h.onDisable"), 0);
  EXPECT_EQ(std::count(ends.begin(), ends.end(), "h.onDestroy"), 1);
  EXPECT_EQ(ends.size(), 7u) << "each callback once";
}

TEST_F(LifecycleTest, DestroysAskedForInOnDestroyHappenInTheSameFrame) {
  // a's onDestroy destroys b, b's destroys c and asks again for a, already going.
  auto& a = scene.createObject("A").addComponent<Hooked>();
  a.label = "a";
  auto& b = scene.createObject("B").addComponent<Hooked>();
  b.label = "b";
  auto& c = scene.createObject("C").addComponent<Recorder>();
  c.label = "c";
  a.whenDestroyed = [&] { scene.destroy(&b.gameObject()); };
  b.whenDestroyed = [&] {
    scene.destroy(&c.gameObject());
    scene.destroy(&a.gameObject());
  };
  const Ref<GameObject> refs[] = {Ref<GameObject>(&a.gameObject()),
                                  Ref<GameObject>(&b.gameObject()),
                                  Ref<GameObject>(&c.gameObject())};
  frame();
  journal().clear();
  scene.destroy(&a.gameObject());
  frame();
  for (const Ref<GameObject>& ref : refs)
    EXPECT_FALSE(ref);
  EXPECT_EQ(only(journal(), {".onDestroy"}),
            (std::vector<std::string>{"a.onDestroy", "b.onDestroy", "c.onDestroy"}));
  frame();
  EXPECT_EQ(only(journal(), {".update"}).size(), 3u) << "updates only in the frame of the destroy";
}

TEST_F(LifecycleTest, ObjectsMadeInAStartStartInTheSameQueueBeforeAnyUpdate) {
  // s's start makes m, whose start makes n.
  auto& s = scene.createObject("S").addComponent<Hooked>();
  s.label = "s";
  s.whenStarted = [this] {
    addLabelled<Hooked>(scene.createObject("M"), "m").whenStarted = [this] {
      addLabelled(scene.createObject("N"), "n");
    };
  };
  journal().clear();
  frame();
  const std::vector<std::string> expected = {
      "s.start",      "m.awake",      "m.onEnable",  "m.start",  "n.awake",
      "n.onEnable",   "n.start",      "s.update",    "m.update", "n.update",
      "s.lateUpdate", "m.lateUpdate", "n.lateUpdate"};
  EXPECT_EQ(without(journal(), ".fixedUpdate"), expected);
}

namespace {
struct CountsStarts : Behaviour {
  int* starts = nullptr;
  template <class V>
  void visit(V&) {}

 protected:
  void start() override { ++*starts; }
};
}  // namespace

// A battle queues thousands of starts in one frame; the queue gives its room back afterwards, and
// the next wave of the same size starts as fully.
TEST_F(LifecycleTest, AStartQueueOfThousandsRunsAndRunsAgainAfterItsRoomWentBack) {
  int starts = 0;
  for (int wave = 1; wave <= 2; ++wave) {
    for (int i = 0; i < 3000; ++i)
      scene.createObject("Soldier").addComponent<CountsStarts>().starts = &starts;
    frame();
    EXPECT_EQ(starts, 3000 * wave);
  }
  frame();
  EXPECT_EQ(starts, 6000) << "each starts once";
}

namespace {
// A Recorder that writes down in its awake whether its object has its one child and whether
// `friendRecorder` points at that child's Recorder.
struct ChecksItsPart : Recorder {
 protected:
  void awake() override {
    Recorder::awake();
    const Transform& root = gameObject().transform();
    const bool sees = root.childCount() == 1 &&
                      friendRecorder.get() == root.child(0)->gameObject().getComponent<Recorder>();
    journal().push_back(label + (sees ? ".sees its part" : ".misses its part"));
  }
};
}  // namespace

TEST_F(LifecycleTest, AnInstantiatedCopyIsToldOnlyOnceCompleteThenStartsBeforeItsFirstUpdate) {
  ComponentRegistry::instance().add<ChecksItsPart>("ChecksItsPart");
  auto& original = scene.createObject("Unit");
  auto& unit = original.addComponent<ChecksItsPart>();
  unit.label = "u";
  auto& part = scene.createObject("Part", &original.transform()).addComponent<Recorder>();
  part.label = "k";
  unit.friendRecorder.reset(&part);
  frame();
  journal().clear();

  GameObject& copy = scene.instantiate(original);
  // Only the copy has anything to be told, object by object from its root down; when its root
  // awakes the copy is complete, its inner reference already re-pointed into it.
  const std::vector<std::string> told = {"u.awake", "u.sees its part", "u.onEnable", "k.awake",
                                         "k.onEnable"};
  EXPECT_EQ(journal(), told);
  copy.getComponent<Recorder>()->label = "u2";
  copy.transform().child(0)->gameObject().getComponent<Recorder>()->label = "k2";
  journal().clear();
  frame();
  std::vector<std::string> copyLines;
  for (const std::string& line : without(journal(), ".fixedUpdate"))
    if (line.rfind("u2.", 0) == 0 || line.rfind("k2.", 0) == 0) copyLines.push_back(line);
  const std::vector<std::string> expected = {"u2.start",  "k2.start",      "u2.update",
                                             "k2.update", "u2.lateUpdate", "k2.lateUpdate"};
  EXPECT_EQ(copyLines, expected);
}

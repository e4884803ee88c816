#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Scheduler.h"

using namespace platform;

namespace {

class Ticker : public Behaviour {
 public:
  std::vector<double> fired;
  std::vector<std::string> steps;
  template <class V>
  void visit(V&) {}

  Sequence twoSteps() {
    steps.push_back("first@" + std::to_string(Time::frameCount));
    co_await wait(0.5f);
    steps.push_back("second");
    co_await endOfFrame();
    steps.push_back("end");
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::reset(); }
  void run(int frames) {
    for (int i = 0; i < frames; ++i)
      loop.frame(scene, 1.0f / 50.0f);
  }
  Scene scene;
  FrameLoop loop;
};

}  // namespace

TEST_F(SchedulerTest, RepeatingTimerFirstDelayThenPeriodInGameTime) {
  auto& t = scene.createObject("T").addComponent<Ticker>();
  invokeRepeating(t, 0.1f, 1.0f, [&t] { t.fired.push_back(Time::time); });
  run(50 * 3 + 10);  // 3.2 s
  ASSERT_EQ(t.fired.size(), 4u);
  EXPECT_NEAR(t.fired[0], 0.1, 0.021);
  EXPECT_NEAR(t.fired[3], 3.1, 0.021);
}

// Many timers due in one frame fire in due order, made-first on a tie; a repeating one that fell
// behind catches up in that order; an action may cancel a later timer, add one that is due at
// once, and sees its own repeating timer still pending.
TEST_F(SchedulerTest, TimersDueInOneFrameFireInDueOrderWhateverActionsDo) {
  auto& a = scene.createObject("A").addComponent<Ticker>();
  auto& b = scene.createObject("B").addComponent<Ticker>();
  std::vector<std::string> order;
  bool pendingInOwnAction = false;
  // Made out of order: delays 0.5, 0.2, 0.2, 0.3 and a repeating one from 0.1 every 0.15 s.
  invoke(a, 0.5f, [&] { order.push_back("a0.5"); });
  invoke(a, 0.2f, [&] {
    order.push_back("a0.2");
    cancelInvokes(b);  // both of b's come later in this frame (0.2 was made after): neither fires
    invoke(a, 0.0f, [&] { order.push_back("new"); });
  });
  invoke(b, 0.2f, [&] { order.push_back("b0.2"); });
  invoke(b, 0.3f, [&] { order.push_back("b0.3"); });
  invokeRepeating(a, 0.1f, 0.15f, [&] {
    order.push_back("r");
    pendingInOwnAction = scene.system<Scheduler>().isInvoking(a);
  });
  // One frame of 0.6 s: every timer above is due in it.
  loop.frame(scene, 0.6f);
  // r is due at 0.1, 0.25, 0.4 and 0.55; the new one at 0.6, the frame's time.
  const std::vector<std::string> expected{"r", "a0.2", "r", "r", "a0.5", "r", "new"};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(pendingInOwnAction);
}

// The timers' table grows while an action runs (a repeating one adds a hundred timers each time),
// and once every timer is gone and the table given back, new timers run again.
TEST_F(SchedulerTest, TimersAddedWhileOneRunsAndAfterAllAreGoneFire) {
  auto& t = scene.createObject("T").addComponent<Ticker>();
  int repeats = 0, fired = 0;
  invokeRepeating(t, 0.0f, 0.1f, [&] {
    if (++repeats > 3) {
      cancelInvokes(t);
      return;
    }
    for (int i = 0; i < 100; ++i)
      invoke(t, 0.05f, [&fired] { ++fired; });
  });
  run(25);  // 0.5 s
  EXPECT_EQ(repeats, 4);
  EXPECT_EQ(fired, 300);
  EXPECT_FALSE(scene.system<Scheduler>().isInvoking(t));
  invoke(t, 0.1f, [&fired] { ++fired; });
  EXPECT_TRUE(scene.system<Scheduler>().isInvoking(t));
  run(10);
  EXPECT_EQ(fired, 301);
}

TEST_F(SchedulerTest, TimersStandStillAtTimeScaleZero) {
  auto& t = scene.createObject("T").addComponent<Ticker>();
  invoke(t, 0.5f, [&t] { t.fired.push_back(Time::time); });
  run(10);
  Time::timeScale = 0.0f;
  run(200);
  EXPECT_TRUE(t.fired.empty());
  Time::timeScale = 1.0f;
  run(20);
  EXPECT_EQ(t.fired.size(), 1u);
}

TEST_F(SchedulerTest, TimersAndSequencesDieWithTheirBehaviour) {
  auto& object = scene.createObject("T");
  auto& t = object.addComponent<Ticker>();
  int calls = 0;
  invokeRepeating(t, 0.0f, 0.1f, [&calls] { ++calls; });
  startSequence(t, t.twoSteps());
  run(2);
  scene.destroy(&object);
  run(1);
  const int callsAtDeath = calls;
  run(100);
  EXPECT_EQ(calls, callsAtDeath);
  EXPECT_EQ(scene.system<Scheduler>().sequenceCount(), 0u);
}

TEST_F(SchedulerTest, SequenceRunsAtOnceThenWaitsGameSecondsThenEndOfFrame) {
  auto& t = scene.createObject("T").addComponent<Ticker>();
  run(1);
  startSequence(t, t.twoSteps());
  EXPECT_EQ(t.steps, (std::vector<std::string>{"first@1"})) << "runs up to its first wait at once";
  run(24);  // 0.48 s
  EXPECT_EQ(t.steps.size(), 1u);
  run(1);  // 0.5 s: second step, and the end-of-frame step in the same frame
  EXPECT_EQ(t.steps, (std::vector<std::string>{"first@1", "second", "end"}));
}

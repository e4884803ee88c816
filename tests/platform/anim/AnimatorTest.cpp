#include <gtest/gtest.h>

#include "platform/anim/AnimatableProperties.h"
#include "platform/core/Transform.h"
#include "tests/platform/anim/AnimFixture.h"

using namespace platform;
using testing_support::AnimFixture;

namespace {

using AnimatorTest = AnimFixture;

const Json kAttackController = Json::parse(R"({
  "parameters": [{"name": "Attacking", "type": "bool"}],
  "entry": "Idle",
  "states": [{"name": "Idle"}, {"name": "Attack"}],
  "transitions": [
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attacking", "mode": "true"}]},
    {"from": "Attack", "to": "Idle", "conditions": [{"parameter": "Attacking", "mode": "false"}]}
  ]})");

// A fading component of the kind the UI exposes to clips.
class Fader : public Component {
 public:
  float alpha = 1.0f;
  template <class V>
  void visit(V& v) {
    v("alpha", alpha);
  }
};

}  // namespace

TEST_F(AnimatorTest, BoolSwitchesIdleToAttackAndBack) {
  Animator& animator = animate(kAttackController);
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Idle");

  animator.setBool("Attacking", true);
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Attack");
  frames(5);
  EXPECT_EQ(animator.currentStateName(), "Attack") << "a held bool keeps the state";

  animator.setBool("Attacking", false);
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatFires) {
  clip("Shake", Json::parse(R"({"length": 0.5})"));
  Animator& animator = animate(Json::parse(R"({
    "parameters": [{"name": "shake", "type": "trigger"}, {"name": "victory", "type": "trigger"}],
    "entry": "Idle",
    "states": [{"name": "Idle"}, {"name": "Shake", "clip": "Shake"}, {"name": "Victory"}],
    "transitions": [
      {"from": "any", "to": "Shake", "conditions": [{"parameter": "shake", "mode": "trigger"}]},
      {"from": "Shake", "to": "Idle", "exitTime": 1.0},
      {"from": "Idle", "to": "Victory", "conditions": [{"parameter": "victory", "mode": "trigger"}]}
    ]})"));
  frames(1);

  animator.setTrigger("shake");
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Shake");
  EXPECT_FALSE(animator.getBool("shake")) << "the firing transition consumes the trigger";
  frames(31);  // just over 0.5 s: the shake clip has run once
  EXPECT_EQ(animator.currentStateName(), "Idle");
  frames(60);
  EXPECT_EQ(animator.currentStateName(), "Idle") << "one trigger, one shake";

  // A trigger no transition of the current state tests waits until one does.
  animator.setTrigger("shake");
  frames(1);
  animator.setTrigger("victory");
  frames(10);
  EXPECT_EQ(animator.currentStateName(), "Shake");
  EXPECT_TRUE(animator.getBool("victory"));
  frames(30);
  EXPECT_EQ(animator.currentStateName(), "Victory");
  EXPECT_FALSE(animator.getBool("victory"));

  // A reset trigger fires nothing.
  animator.setTrigger("shake");
  animator.resetTrigger("shake");
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Victory");
}

TEST_F(AnimatorTest, NormalizedTimeAdvancesByDeltaOverLengthAndTheClipWraps) {
  // Arm x goes 0 → 1 over the 0.5 s clip.
  const Json curves = Json::parse(R"([{"path": "Body/Arm", "property": "localPosition.x",
                                       "keys": [[0, 0], [0.5, 1]]}])");
  struct Case {
    bool loop;
    int frames;
    float expectedNormalized;
    float expectedX;
  };
  const Case cases[] = {
      // loop  frames  normalised  arm x
      {true, 15, 0.5f, 0.5f},
      {true, 45, 1.5f, 0.5f},   // unbounded time, wrapped pose
      {false, 45, 1.5f, 1.0f},  // a clip that does not loop holds its last key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", " << c.frames << " frames");
    Json document = {{"length", 0.5}, {"loop", c.loop}, {"curves", curves}};
    clip("Swing", document);
    Scene local("Case");
    GameObject& root = local.createObject("Unit");
    GameObject& b = local.createObject("Body", &root.transform());
    GameObject& a = local.createObject("Arm", &b.transform());
    Animator& animator = root.addComponent<Animator>();
    animator.controller =
        controller(Json::parse(R"({"states": [{"name": "Swing", "clip": "Swing"}]})"));
    for (int i = 0; i < c.frames; ++i)
      loop.frame(local, kFrame);
    EXPECT_NEAR(animator.normalizedTime(), c.expectedNormalized, 1e-4f);
    EXPECT_NEAR(a.transform().localPosition.x, c.expectedX, 1e-4f);
  }
}

TEST_F(AnimatorTest, TimeStandsStillAtTimeScaleZeroAndFollowsTheSpeeds) {
  clip("Swing", Json::parse(R"({"length": 0.5, "loop": true})"));
  Animator& animator =
      animate(Json::parse(R"({"states": [{"name": "Swing", "clip": "Swing", "speed": 0.5}]})"));
  frames(30);  // 0.5 s at state speed 0.5
  EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4f);

  Time::timeScale = 0.0f;
  frames(30);
  EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4f);

  Time::timeScale = 1.0f;
  animator.speed = 2.0f;
  frames(15);  // 0.25 s at 2 × 0.5
  EXPECT_NEAR(animator.normalizedTime(), 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, ClipWritesInterpolatedKeysIntoChildren) {
  AnimatableProperties::instance().add<Fader>("Fader.alpha",
                                              [](Fader& f, float v) { f.alpha = v; });
  Fader& fader = body->addComponent<Fader>();
  arm->transform().setLocalEulerAngles({30.0f, 0.0f, 0.0f});
  clip("Slide", Json::parse(R"({"length": 2, "curves": [
      {"path": "Body/Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 4], [2, 2]]},
      {"path": "Body/Arm", "property": "localEulerAngles.y", "keys": [[0, 0], [2, 90]]},
      {"path": "Body", "property": "Fader.alpha", "keys": [[0.5, 1], [1.5, 0]]},
      {"path": "Body/Arm", "property": "localScale.y", "keys": [[0, 1], [2, 3]]},
      {"path": "Body/Arm", "property": "active", "keys": [[0, 1], [0.9, 1], [1, 0], [1.4, 0],
                                                          [1.45, 1]]}]})"));
  Animator& animator = animate(Json::parse(R"({"states": [{"name": "Slide", "clip": "Slide"}]})"));

  struct Case {
    float time;  // seconds into the clip
    float x;
    float yaw;
    float alpha;
    float scaleY;
    bool active;  // on from 0.5 up
  };
  const Case cases[] = {
      // time  x     yaw    alpha scaleY active
      {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, true},  // before the first alpha key: held
      {0.5f, 2.0f, 22.5f, 1.0f, 1.5f, true}, {1.0f, 4.0f, 45.0f, 0.5f, 2.0f, false},
      {1.5f, 3.0f, 67.5f, 0.0f, 2.5f, true}, {2.0f, 2.0f, 90.0f, 0.0f, 3.0f, true},
      {3.0f, 2.0f, 90.0f, 0.0f, 3.0f, true},  // past the end: the last keys hold
  };
  float now = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.time);
    animator.evaluate(c.time - now);
    now = c.time;
    EXPECT_NEAR(arm->transform().localPosition.x, c.x, 1e-4f);
    const Vec3 euler = arm->transform().localEulerAngles();
    EXPECT_NEAR(euler.y, c.yaw, 1e-3f);
    EXPECT_NEAR(euler.x, 30.0f, 1e-3f) << "an axis the clip does not key keeps its pose";
    EXPECT_NEAR(fader.alpha, c.alpha, 1e-4f);
    EXPECT_NEAR(arm->transform().localScale.y, c.scaleY, 1e-4f);
    EXPECT_EQ(arm->activeSelf(), c.active);
  }
}

TEST_F(AnimatorTest, DisabledAnimatorKeepsParametersAndDoesNotEvaluate) {
  Animator& animator = animate(kAttackController);
  animator.setEnabled(false);
  animator.setBool("Attacking", true);
  frames(10);
  EXPECT_TRUE(animator.getBool("Attacking"));
  EXPECT_EQ(animator.currentStateName(), "Idle");
  EXPECT_EQ(animator.stateTime(), 0.0f);

  animator.setEnabled(true);
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Attack");
}

TEST_F(AnimatorTest, AnimatorWithoutControllerKeepsWhatIsSetOnIt) {
  Animator& animator = arm->addComponent<Animator>();
  EXPECT_FALSE(animator.hasParameter("Start"));
  EXPECT_FALSE(animator.getBool("Start"));
  animator.setBool("Start", true);
  frames(3);
  EXPECT_TRUE(animator.hasParameter("Start"));
  EXPECT_TRUE(animator.getBool("Start"));
  EXPECT_EQ(animator.currentStateName(), "");
  EXPECT_EQ(animator.normalizedTime(), 0.0f);

  // A controller assigned later that declares the parameter starts from the value already set.
  animator.controller = controller(Json::parse(R"({
    "parameters": [{"name": "Start", "type": "bool"}], "states": [{"name": "Idle"}]})"));
  EXPECT_TRUE(animator.getBool("Start"));
  EXPECT_EQ(animator.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, HeldKeysAreWrittenOnEnteringAStateAndEachStateWritesItsOwnClip) {
  arm->transform().setLocalEulerAngles({0.0f, 0.0f, 10.0f});
  clip("Hold", Json::parse(R"({"length": 1, "loop": true, "curves": [
      {"path": "Body/Arm", "property": "localPosition.z", "keys": [[0, 3], [1, 3]]},
      {"path": "Body/Arm", "property": "localEulerAngles.x", "keys": [[0, 40], [0.5, 40]]}]})"));
  clip("Swing", Json::parse(R"({"length": 1, "loop": true, "curves": [
      {"path": "Body/Arm", "property": "localPosition.z", "keys": [[0, 0], [1, 6]]}]})"));
  Animator& animator = animate(Json::parse(R"({
    "parameters": [{"name": "Attacking", "type": "bool"}],
    "entry": "Idle",
    "states": [{"name": "Idle", "clip": "Hold"}, {"name": "Attack", "clip": "Swing"}],
    "transitions": [
      {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attacking", "mode": "true"}]},
      {"from": "Attack", "to": "Idle", "conditions": [{"parameter": "Attacking", "mode": "false"}]}
    ]})"));
  const Animator::ParameterId attacking("Attacking");
  Transform& t = arm->transform();

  frames(1);
  EXPECT_EQ(t.localPosition.z, 3.0f);
  EXPECT_NEAR(t.localEulerAngles().x, 40.0f, 1e-3f);
  EXPECT_NEAR(t.localEulerAngles().z, 10.0f, 1e-3f) << "the unkeyed axes keep their pose";
  // Something else moves the arm: a held key changes nothing, so the animator leaves the arm be
  // until it enters a state, or is enabled, again.
  t.localPosition.z = 9.0f;
  t.setLocalEulerAngles({0.0f, 0.0f, 0.0f});
  frames(1);
  EXPECT_EQ(t.localPosition.z, 9.0f);
  EXPECT_NEAR(t.localEulerAngles().x, 0.0f, 1e-3f);
  animator.setEnabled(false);
  frames(1);
  animator.setEnabled(true);
  frames(1);
  EXPECT_EQ(t.localPosition.z, 3.0f);
  EXPECT_NEAR(t.localEulerAngles().x, 40.0f, 1e-3f);
  t.localPosition.z = 9.0f;

  // The flag set through an id switches the state as by name, and each state writes its own clip.
  animator.setBool(attacking, true);
  EXPECT_TRUE(animator.getBool("Attacking"));
  frames(1);
  EXPECT_EQ(animator.currentStateName(), "Attack");
  EXPECT_LT(t.localPosition.z, 1.0f) << "the swing starts at 0";
  animator.setBool("Attacking", false);
  EXPECT_FALSE(animator.getBool(attacking));
  t.setLocalEulerAngles({0.0f, 0.0f, 0.0f});
  frames(1);
  EXPECT_EQ(t.localPosition.z, 3.0f) << "entering the state writes its held keys";
  EXPECT_NEAR(t.localEulerAngles().x, 40.0f, 1e-3f);

  // Another controller rebuilds the parameter list; the id finds its parameter there, and an id
  // for a name the controller lacks adds it as a setter by name does.
  animator.controller = controller(Json::parse(R"({
    "parameters": [{"name": "Start", "type": "bool"}, {"name": "Attacking", "type": "bool"}],
    "states": [{"name": "Idle"}]})"));
  animator.setBool(attacking, true);
  EXPECT_TRUE(animator.getBool("Attacking"));
  EXPECT_FALSE(animator.getBool("Start"));
  const Animator::ParameterId extra("Extra");
  EXPECT_FALSE(animator.getBool(extra));
  animator.setBool(extra, true);
  EXPECT_TRUE(animator.getBool(extra));
  EXPECT_TRUE(animator.hasParameter("Extra"));
}

// Bindings are made per controller and again after rebind: a new controller's clip writes, the
// first clip comes back with its controller, and after the animated part was replaced the
// animator writes the new part, not the destroyed one.
TEST_F(AnimatorTest, ClipsBindAgainAfterAControllerChangeAndAfterRebind) {
  clip("Reach", Json::parse(R"({"length": 1, "curves": [
      {"path": "Body/Arm", "property": "localPosition.x", "keys": [[0, 5], [1, 5]]}]})"));
  clip("Lift", Json::parse(R"({"length": 1, "curves": [
      {"path": "Body/Arm", "property": "localPosition.y", "keys": [[0, 7], [1, 7]]}]})"));
  const auto reach = controller(Json::parse(R"({"states": [{"name": "A", "clip": "Reach"}]})"));
  const auto lift = controller(Json::parse(R"({"states": [{"name": "B", "clip": "Lift"}]})"));
  Animator& animator = unit->addComponent<Animator>();
  animator.controller = reach;
  frames(1);
  EXPECT_EQ(arm->transform().localPosition.x, 5.0f);
  animator.controller = lift;
  frames(1);
  EXPECT_EQ(arm->transform().localPosition.y, 7.0f);
  arm->transform().localPosition = Vec3(0.0f);
  animator.controller = reach;
  frames(1);
  EXPECT_EQ(arm->transform().localPosition.x, 5.0f);
  EXPECT_EQ(arm->transform().localPosition.y, 0.0f);

  scene.destroy(arm);
  GameObject& newArm = scene.createObject("Arm", &body->transform());
  frames(1);  // the old arm is gone at the end of this frame
  animator.rebind();
  frames(1);
  EXPECT_EQ(newArm.transform().localPosition.x, 5.0f);
}

#include <gtest/gtest.h>

#include "platform/core/Scene.h"

using namespace platform;

namespace {
void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(MathTest, EulerConvention) {
  // yaw 90 turns +z onto +x; positive pitch tilts the forward axis down.
  expectNear(quatFromEuler({0, 90, 0}) * kForward, {1, 0, 0});
  expectNear(quatFromEuler({30, 0, 0}) * kForward, {0, -0.5f, std::sqrt(3.0f) / 2});
  expectNear(quatFromEuler({0, 0, 90}) * kRight, {0, 1, 0});
  // Roll is applied first, then pitch, then yaw. Quarter turns move the axes onto each other:
  // roll 90 takes right to up, pitch 90 takes up to forward and forward to down, yaw 90 takes
  // forward to right and right to back.
  struct Case {
    Vec3 euler, in, out;
  };
  // euler (degrees)  vector          turned
  const Case cases[] = {
      {{90, 90, 90}, kRight, kRight},     // roll: up, pitch: forward, yaw: right
      {{90, 90, 90}, kUp, kForward},      // roll: left, yaw: forward
      {{90, 90, 90}, kForward, -kUp},     // pitch: down
      {{0, 90, 90}, kRight, kUp},         // roll: up; yaw keeps up
      {{90, 0, 90}, kRight, kForward},    // roll: up, pitch: forward
      {{90, 90, 0}, kUp, {1, 0, 0}},      // pitch: forward, yaw: right
      {{90, 90, 0}, kRight, {0, 0, -1}},  // yaw only: back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
    expectNear(quatFromEuler(c.euler) * c.in, c.out);
  }
}

TEST(MathTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  // in (degrees)            read back
  const Case cases[] = {
      {{0, -90, 0}, {0, 270, 0}}, {{10, 20, 30}, {10, 20, 30}}, {{-10, 0, 0}, {350, 0, 0}},
      {{0, 450, 0}, {0, 90, 0}},  {{0, 0, -45}, {0, 0, 315}},
  };
  for (const Case& c : cases)
    expectNear(eulerFromQuat(quatFromEuler(c.in)), c.out);
}

TEST(MathTest, RoundHalfToEven) {
  const std::pair<float, float> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {3.7f, 4}};
  for (auto [in, out] : cases)
    EXPECT_EQ(roundHalfEven(in), out) << in;
}

TEST(MathTest, ApproxEqualThreshold) {
  EXPECT_TRUE(approxEqual({0, 0, 0}, {0.000009f, 0, 0}));
  EXPECT_FALSE(approxEqual({0, 0, 0}, {0.00002f, 0, 0}));
}

TEST(MathTest, LookAtAndSpaceConversions) {
  Scene scene;
  GameObject& parent = scene.createObject("P");
  parent.transform().localPosition = {10, 0, 0};
  parent.transform().setLocalEulerAngles({0, 90, 0});
  parent.transform().localScale = {2, 2, 2};
  GameObject& child = scene.createObject("C", &parent.transform());
  child.transform().localPosition = {0, 0, 1};
  expectNear(child.transform().position(), {12, 0, 0});
  expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  expectNear(parent.transform().transformDirection(kForward), {1, 0, 0});
  child.transform().lookAt({12, 0, 10});
  expectNear(child.transform().forward(), {0, 0, 1});
  // Re-parenting keeps the world pose.
  child.transform().setParent(nullptr);
  expectNear(child.transform().position(), {12, 0, 0});
  expectNear(child.transform().forward(), {0, 0, 1});
}

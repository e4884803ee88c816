#include "app/ReplayWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace app {

using platform::KeyCode;
using platform::Vec3;

namespace {

constexpr float kMoveSpeed = 18.0f;   // world units per second
constexpr float kTurnSpeed = 0.25f;   // degrees per pixel of pointer movement
constexpr float kWheelStep = 3.0f;    // world units per notch
constexpr float kPitchLimit = 85.0f;  // degrees
constexpr int kSpeedCount = static_cast<int>(std::size(ReplayWatch::kSpeeds));

platform::Quat fromYawPitch(float yaw, float pitch) {
  return glm::angleAxis(glm::radians(yaw), Vec3(0.0f, 1.0f, 0.0f)) *
         glm::angleAxis(glm::radians(pitch), Vec3(1.0f, 0.0f, 0.0f));
}

}  // namespace

ReplayWatch::ReplayWatch(float speed) {
  for (int i = 0; i < kSpeedCount; ++i) {
    if (std::fabs(kSpeeds[i] - speed) < std::fabs(kSpeeds[speedIndex_] - speed)) speedIndex_ = i;
  }
}

void ReplayWatch::read(const platform::Input& viewer, float realSeconds,
                       const Pose& recordedCamera) {
  if (viewer.getKeyDown(KeyCode::Space)) paused_ = !paused_;
  if (viewer.getKeyDown(KeyCode::Minus) || viewer.getKeyDown(KeyCode::LeftBracket))
    speedIndex_ = std::max(0, speedIndex_ - 1);
  if (viewer.getKeyDown(KeyCode::Equals) || viewer.getKeyDown(KeyCode::RightBracket))
    speedIndex_ = std::min(kSpeedCount - 1, speedIndex_ + 1);
  if (viewer.getKeyDown(KeyCode::C)) free_.reset();

  const float right = viewer.getAxis("Horizontal");
  const float forward = viewer.getAxis("Vertical");
  const bool turning = viewer.getMouseButton(1) || viewer.getMouseButton(2);
  const float wheel = viewer.mouseScrollDelta().y;
  if (!free_ && (right != 0.0f || forward != 0.0f || wheel != 0.0f ||
                 (turning && viewer.mouseDelta() != platform::Vec2(0.0f)))) {
    // The free camera starts where the recorded one stands.
    free_ = recordedCamera;
    const Vec3 look = recordedCamera.rotation * Vec3(0.0f, 0.0f, 1.0f);
    yaw_ = glm::degrees(std::atan2(look.x, look.z));
    pitch_ = glm::degrees(std::asin(std::clamp(-look.y, -1.0f, 1.0f)));
  }
  if (!free_) return;
  if (turning) {
    yaw_ += viewer.mouseDelta().x * kTurnSpeed;
    pitch_ = std::clamp(pitch_ - viewer.mouseDelta().y * kTurnSpeed, -kPitchLimit, kPitchLimit);
  }
  free_->rotation = fromYawPitch(yaw_, pitch_);
  const Vec3 ahead = free_->rotation * Vec3(0.0f, 0.0f, 1.0f);
  const Vec3 side = free_->rotation * Vec3(1.0f, 0.0f, 0.0f);
  free_->position += (ahead * forward + side * right) * kMoveSpeed * realSeconds;
  free_->position += ahead * wheel * kWheelStep;
}

int ReplayWatch::framesToRun() {
  if (paused_) return 0;
  owed_ += speed();
  const int frames = static_cast<int>(owed_ + 1e-4f);
  owed_ -= static_cast<float>(frames);
  return frames;
}

std::string ReplayWatch::status() const {
  char text[64];
  std::snprintf(text, sizeof text, "Replay %gx%s", speed(), paused_ ? " (paused)" : "");
  return text;
}

}  // namespace app

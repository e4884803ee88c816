#include "platform/core/Math.h"

namespace platform {

Quat quatFromEuler(const Vec3& e) {
  const Quat yaw = glm::angleAxis(glm::radians(e.y), kUp);
  const Quat pitch = glm::angleAxis(glm::radians(e.x), kRight);
  const Quat roll = glm::angleAxis(glm::radians(e.z), kForward);
  return yaw * pitch * roll;
}

float wrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a tiny negative value plus 360 can round to exactly 360.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

Vec3 eulerFromQuat(const Quat& q) {
  const Vec3 forward = q * kForward;
  const Vec3 right = q * kRight;
  const Vec3 up = q * kUp;
  const float sinPitch = glm::clamp(-forward.y, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw;
  float roll;
  if (std::abs(sinPitch) > 0.99999f) {
    // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
    roll = 0.0f;
    yaw = std::atan2(-right.z, right.x);
  } else {
    yaw = std::atan2(forward.x, forward.z);
    roll = std::atan2(right.y, up.y);
  }
  return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)),
          wrapDegrees(glm::degrees(roll))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float length = glm::length(forward);
  if (length < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  const Vec3 f = forward / length;
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-10f) {
    // Forward parallel to the up hint: any perpendicular right axis will do.
    r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 basis(r, u, f);
  return glm::normalize(glm::quat_cast(basis));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (lf < 1e-6f || lt < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  const Vec3 a = from / lf;
  const Vec3 b = to / lt;
  const float d = glm::dot(a, b);
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(kRight, a);
    if (glm::dot(axis, axis) < 1e-10f) axis = glm::cross(kUp, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const Vec3 c = glm::cross(a, b);
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace platform

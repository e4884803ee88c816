#pragma once
// Vector types and the engine's numeric conventions: y up, +z forward, +x right; Euler angles in
// degrees applied roll (z), then pitch (x), then yaw (y).

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour with float channels in [0, 1].
using Color = glm::vec4;

inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

/// The engine's approximate vector equality: the difference is shorter than 0.00001.
inline bool approxEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) < 1e-5f * 1e-5f;
}

/// Rounds to the nearest integer, halves to the even neighbour (0.5 → 0, 1.5 → 2, 2.5 → 2).
inline float roundHalfEven(float value) {
  return std::nearbyint(value);
}

/// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied roll, pitch, then yaw.
Quat quatFromEuler(const Vec3& eulerDegrees);

/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& rotation);

/// Rotation whose forward (+z) axis points along `forward`, with `up` as the hint for the up axis.
/// A zero forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

/// Shortest-arc rotation that turns direction `from` onto direction `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);

/// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);

}  // namespace platform

#include "platform/render/CameraMath.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

glm::mat4 viewMatrix(glm::vec3 position, glm::quat rotation) {
  const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  const glm::mat4 view = inverseRotation * glm::translate(glm::mat4(1.0f), -position);
  // GL looks along -z; the game looks along +z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * view;
}

glm::mat4 projectionMatrix(const CameraView& camera, float aspect) {
  const float nearPlane = std::max(camera.nearPlane, 1e-4f);
  const float farPlane = std::max(camera.farPlane, nearPlane * 1.001f);
  return glm::perspective(glm::radians(std::clamp(camera.fovDegrees, 1.0f, 179.0f)),
                          std::max(aspect, 1e-4f), nearPlane, farPlane);
}

glm::quat lookAlong(glm::vec3 forward, glm::vec3 up) {
  const float length = glm::length(forward);
  if (length < 1e-8f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / length;
  // An up hint along the view would leave the roll undefined.
  if (std::abs(glm::dot(f, glm::normalize(up))) > 0.999f) up = {0.0f, 0.0f, 1.0f};
  if (std::abs(glm::dot(f, up)) > 0.999f) up = {1.0f, 0.0f, 0.0f};
  const glm::vec3 right = glm::normalize(glm::cross(up, f));
  const glm::vec3 trueUp = glm::cross(f, right);
  return glm::quat_cast(glm::mat3(right, trueUp, f));
}

std::optional<glm::vec3> worldToScreen(const CameraView& camera, glm::ivec2 viewport,
                                       glm::vec3 world) {
  const float aspect = static_cast<float>(viewport.x) / static_cast<float>(std::max(viewport.y, 1));
  const glm::vec4 clip = projectionMatrix(camera, aspect) *
                         viewMatrix(camera.position, camera.rotation) * glm::vec4(world, 1.0f);
  if (clip.w <= 1e-6f) return std::nullopt;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return glm::vec3((ndc.x * 0.5f + 0.5f) * static_cast<float>(viewport.x),
                   (0.5f - ndc.y * 0.5f) * static_cast<float>(viewport.y), ndc.z * 0.5f + 0.5f);
}

Frustum Frustum::fromMatrix(const glm::mat4& m) {
  // Rows of the matrix combined (Gribb and Hartmann); glm is column-major, so row i is m[.][i].
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum frustum;
  frustum.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (glm::vec4& plane : frustum.planes)
    plane /= glm::length(glm::vec3(plane));
  return frustum;
}

bool Frustum::intersectsSphere(glm::vec3 center, float radius) const {
  return std::all_of(planes.begin(), planes.end(), [&](const glm::vec4& plane) {
    return glm::dot(glm::vec3(plane), center) + plane.w >= -radius;
  });
}

}  // namespace platform

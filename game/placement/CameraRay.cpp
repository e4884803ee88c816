#include "game/placement/CameraRay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/scene/SceneRendering.h"

namespace game {

using platform::Vec2;
using platform::Vec3;

namespace {

// Half extents of the view plane at distance 1 along the camera's forward axis.
Vec2 viewHalfExtents(const platform::Camera& camera, Vec2 screenSize) {
  const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
  const float tanHalf = std::tan(glm::radians(fov) * 0.5f);
  const float aspect = screenSize.x / std::max(screenSize.y, 1.0f);
  return {tanHalf * aspect, tanHalf};
}

}  // namespace

CameraRay CameraRay::throughScreenPoint(const platform::Camera& camera, Vec2 screenPoint,
                                        Vec2 screenSize) {
  const Vec2 half = viewHalfExtents(camera, screenSize);
  const Vec2 ndc{screenPoint.x / std::max(screenSize.x, 1.0f) * 2.0f - 1.0f,
                 screenPoint.y / std::max(screenSize.y, 1.0f) * 2.0f - 1.0f};
  const Vec3 local{ndc.x * half.x, ndc.y * half.y, 1.0f};
  const platform::Transform& t = camera.transform();
  return {t.position(), glm::normalize(t.rotation() * local)};
}

std::optional<Vec2> CameraRay::worldToScreenPoint(const platform::Camera& camera, const Vec3& world,
                                                  Vec2 screenSize) {
  const platform::Transform& t = camera.transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  if (local.z <= 1e-6f) return std::nullopt;
  const Vec2 half = viewHalfExtents(camera, screenSize);
  const Vec2 ndc{local.x / local.z / half.x, local.y / local.z / half.y};
  return Vec2{(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y};
}

}  // namespace game

/*
 * Cuts the camera's view into depth slices and wraps each in an orthographic box aligned with the
 * light. Every slice goes through the same steps: its eight corners are found in world space,
 * turned into light axes and bounded, then the near side is pulled towards the light to take in
 * casters. Light space here is a pure rotation about the world origin, so the bounds kept for
 * culling and the matrix used for drawing share the same coordinates.
 */
#include "platform/render/ShadowCascades.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/CameraMath.h"

namespace platform {

// Tests the sphere's bounding box against the cascade's sides and far depth. There is no near
// test, because a caster any distance towards the light can still throw its shadow into the slice.
bool ShadowCascade::mayShadow(glm::vec3 center, float radius) const {
  const glm::vec3 p = lightRotation * center;
  return p.x + radius >= low.x && p.x - radius <= high.x && p.y + radius >= low.y &&
         p.y - radius <= high.y && p.z - radius <= farDepth;
}

// The fractions must ascend and end at 1, as each slice starts where the last one ended. A count
// of 3 gets two cascades, and anything below 2 gets one. At a shadow distance of 150, four
// cascades end at about 10, 30, 70 and 150.
std::vector<float> cascadeSplits(int cascades) {
  if (cascades >= 4) return {0.067f, 0.2f, 0.467f, 1.0f};
  if (cascades >= 2) return {0.333f, 1.0f};
  return {1.0f};
}

std::vector<ShadowCascade> computeShadowCascades(const CameraView& camera, float aspect,
                                                 const ShadowSettings& settings,
                                                 glm::vec3 lightDirection,
                                                 std::optional<BoundingSphere> casters) {
  std::vector<ShadowCascade> result;
  const float nearPlane = std::max(camera.nearPlane, 1e-3f);
  const float distance = std::min(settings.distance, camera.farPlane);
  // An empty result means no shadows. A light direction of almost zero length gives no axis to
  // build the rotation from.
  if (!settings.enabled || distance <= nearPlane || glm::length(lightDirection) < 1e-6f) {
    return result;
  }
  const int resolution = std::max(settings.mapResolution, 16);
  const glm::quat lightRotation = lookAlong(lightDirection);
  // Light axes: x, y across the beam and z = depth along it.
  const glm::mat3 toLight = glm::mat3_cast(glm::conjugate(lightRotation));
  const glm::quat cameraRotation = glm::normalize(camera.rotation);
  const float tanHalf = std::tan(glm::radians(std::clamp(camera.fovDegrees, 1.0f, 179.0f)) * 0.5f);

  float sliceNear = nearPlane;
  for (float fraction : cascadeSplits(settings.cascades)) {
    // A far near plane can lie beyond the first splits: with near 20 and distance 100 the first
    // end would be 6.7. The maximum makes that slice a thin 20 to 20.001 instead of one that runs
    // backwards.
    const float sliceFar = std::max(distance * fraction, sliceNear + 1e-3f);
    std::array<glm::vec3, 8> corners{};
    int n = 0;
    for (float depth : {sliceNear, sliceFar}) {
      const float h = depth * tanHalf;
      const float w = h * aspect;
      for (glm::vec2 s : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        corners[n++] = camera.position + cameraRotation * glm::vec3(s.x * w, s.y * h, depth);
      }
    }

    ShadowCascade cascade;
    cascade.splitNear = sliceNear;
    cascade.splitFar = sliceFar;
    cascade.lightRotation = toLight;
    float nearDepth = 0.0f;
    if (settings.projection == ShadowProjection::StableFit) {
      // A sphere's size does not change as the camera turns, and snapping its centre to whole
      // texels keeps the map from crawling as the camera moves.
      glm::vec3 center(0.0f);
      for (const glm::vec3& c : corners)
        center += c / 8.0f;
      float radius = 0.0f;
      for (const glm::vec3& c : corners)
        radius = std::max(radius, glm::length(c - center));
      // Rounding up to sixteenths absorbs float noise in the radius, which would otherwise change
      // the texel size and undo the snapping below. A radius of 10.01 becomes 10.0625.
      radius = std::ceil(radius * 16.0f) / 16.0f;
      cascade.texelSize = 2.0f * radius / static_cast<float>(resolution);
      glm::vec3 lightCenter = toLight * center;
      lightCenter.x = std::floor(lightCenter.x / cascade.texelSize) * cascade.texelSize;
      lightCenter.y = std::floor(lightCenter.y / cascade.texelSize) * cascade.texelSize;
      cascade.low = glm::vec2(lightCenter) - radius;
      cascade.high = glm::vec2(lightCenter) + radius;
      nearDepth = lightCenter.z - radius;
      cascade.farDepth = lightCenter.z + radius;
    } else {
      glm::vec3 low(1e30f);
      glm::vec3 high(-1e30f);
      for (const glm::vec3& c : corners) {
        low = glm::min(low, toLight * c);
        high = glm::max(high, toLight * c);
      }
      cascade.low = glm::vec2(low);
      cascade.high = glm::vec2(high);
      // The box need not be square, so the longer side gives the coarser texel: 40 by 25 units on
      // 1000 texels gives 0.04.
      cascade.texelSize = std::max(high.x - low.x, high.y - low.y) / static_cast<float>(resolution);
      nearDepth = low.z;
      cascade.farDepth = high.z;
    }
    // Casters between the light and the slice must still land in the map.
    if (casters) {
      // The minimum only ever moves the near side towards the light. With a slice starting at
      // depth 50 and casters around 30 with radius 45, it moves to -15.
      nearDepth = std::min(
          nearDepth, glm::dot(toLight * casters->center, glm::vec3(0, 0, 1)) - casters->radius);
    } else {
      nearDepth -= cascade.high.x - cascade.low.x;
    }
    nearDepth -= 1.0f;

    // The light's view space looks down -z: view z = -depth.
    const glm::mat4 lightView =
        glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::mat4(toLight);
    // Since the view flips z, light depths serve directly as the near and far distances, even when
    // negative.
    const glm::mat4 projection = glm::ortho(cascade.low.x, cascade.high.x, cascade.low.y,
                                            cascade.high.y, nearDepth, cascade.farDepth);
    cascade.viewProjection = projection * lightView;
    result.push_back(cascade);
    sliceNear = sliceFar;
  }
  return result;
}

}  // namespace platform

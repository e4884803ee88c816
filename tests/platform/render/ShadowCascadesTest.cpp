#include "platform/render/ShadowCascades.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/CameraMath.h"

namespace platform {
namespace {

constexpr float kAspect = 16.0f / 9.0f;
const glm::vec3 kLight{0.4f, -1.0f, 0.3f};

CameraView tiltedCamera(glm::vec3 position = {3.0f, 12.0f, -20.0f}) {
  CameraView camera;
  camera.position = position;
  camera.rotation = lookAlong(glm::vec3(0.2f, -0.5f, 1.0f));
  camera.fovDegrees = 60.0f;
  camera.nearPlane = 0.3f;
  return camera;
}

// A point of the view at this depth and these screen fractions (-1..1).
glm::vec3 viewPoint(const CameraView& camera, float depth, glm::vec2 s) {
  const float h = depth * std::tan(glm::radians(camera.fovDegrees) * 0.5f);
  return camera.position + camera.rotation * glm::vec3(s.x * h * kAspect, s.y * h, depth);
}

bool insideClip(const glm::mat4& viewProjection, glm::vec3 world) {
  const glm::vec4 p = viewProjection * glm::vec4(world, 1.0f);
  const glm::vec3 ndc = glm::vec3(p) / p.w;
  return std::abs(ndc.x) <= 1.0001f && std::abs(ndc.y) <= 1.0001f && std::abs(ndc.z) <= 1.0001f;
}

TEST(ShadowCascades, CountAndEndsFollowTheSetting) {
  struct Case {
    int cascades;
    std::size_t maps;
  };
  // cascades setting → shadow maps
  for (const Case c : {Case{0, 1}, Case{2, 2}, Case{4, 4}}) {
    SCOPED_TRACE(c.cascades);
    ShadowSettings settings;
    settings.cascades = c.cascades;
    settings.distance = 50.0f;
    const auto cascades = computeShadowCascades(tiltedCamera(), kAspect, settings, kLight);
    ASSERT_EQ(cascades.size(), c.maps);
    EXPECT_FLOAT_EQ(cascades.front().splitNear, 0.3f);
    EXPECT_FLOAT_EQ(cascades.back().splitFar, 50.0f);
    for (std::size_t i = 1; i < cascades.size(); ++i) {
      EXPECT_FLOAT_EQ(cascades[i].splitNear, cascades[i - 1].splitFar);
      EXPECT_GT(cascades[i].texelSize, cascades[i - 1].texelSize);  // nearer is sharper
    }
  }
}

TEST(ShadowCascades, DisabledOrZeroDistanceGivesNone) {
  ShadowSettings off;
  off.enabled = false;
  EXPECT_TRUE(computeShadowCascades(tiltedCamera(), kAspect, off, kLight).empty());
  ShadowSettings none;
  none.distance = 0.0f;
  EXPECT_TRUE(computeShadowCascades(tiltedCamera(), kAspect, none, kLight).empty());
}

TEST(ShadowCascades, EachSliceOfTheViewLiesInsideItsMap) {
  for (ShadowProjection projection : {ShadowProjection::CloseFit, ShadowProjection::StableFit}) {
    ShadowSettings settings;
    settings.cascades = 4;
    settings.distance = 80.0f;
    settings.projection = projection;
    const CameraView camera = tiltedCamera();
    for (const ShadowCascade& cascade : computeShadowCascades(camera, kAspect, settings, kLight)) {
      for (float depth :
           {cascade.splitNear, (cascade.splitNear + cascade.splitFar) * 0.5f, cascade.splitFar}) {
        for (glm::vec2 s : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1),
                            glm::vec2(0, 0)}) {
          const glm::vec3 p = viewPoint(camera, depth, s);
          EXPECT_TRUE(insideClip(cascade.viewProjection, p)) << "depth " << depth;
          EXPECT_TRUE(cascade.mayShadow(p, 1e-3f));  // corners lie on the box's edge
        }
      }
    }
  }
}

TEST(ShadowCascades, CastersBetweenTheLightAndTheViewStayInTheMap) {
  ShadowSettings settings;
  settings.cascades = 2;
  settings.distance = 30.0f;
  const CameraView camera = tiltedCamera();
  // A tall tower far up the light's path from the first slice.
  const glm::vec3 ground = viewPoint(camera, 5.0f, {0, 0});
  const glm::vec3 high = ground - glm::normalize(kLight) * 60.0f;
  const BoundingSphere casters{(ground + high) * 0.5f, 31.0f};
  const auto cascades = computeShadowCascades(camera, kAspect, settings, kLight, casters);
  ASSERT_FALSE(cascades.empty());
  EXPECT_TRUE(insideClip(cascades.front().viewProjection, high));
  EXPECT_TRUE(cascades.front().mayShadow(high, 0.5f));
}

TEST(ShadowCascades, StableFitMovesTheMapInWholeTexels) {
  ShadowSettings settings;
  settings.cascades = 2;
  settings.distance = 40.0f;
  settings.mapResolution = 1024;
  const glm::vec3 anchor(1.25f, 0.0f, 2.5f);
  // Where a fixed world point falls within its shadow texel must not change as the camera drifts.
  auto texelPhase = [&](glm::vec3 cameraPosition) {
    const auto cascades =
        computeShadowCascades(tiltedCamera(cameraPosition), kAspect, settings, kLight);
    const glm::vec4 p = cascades.front().viewProjection * glm::vec4(anchor, 1.0f);
    const glm::vec2 texel = (glm::vec2(p) * 0.5f + 0.5f) * 1024.0f;
    return texel - glm::floor(texel);
  };
  const glm::vec2 phase = texelPhase({3.0f, 12.0f, -20.0f});
  for (glm::vec3 drift :
       {glm::vec3(0.013f, 0, 0), glm::vec3(0.2f, 0.05f, -0.31f), glm::vec3(-1.7f, 0, 2.9f)}) {
    const glm::vec2 moved = texelPhase(glm::vec3(3.0f, 12.0f, -20.0f) + drift);
    // Phases compare round the texel: 0.99 and 0.01 are neighbours.
    const glm::vec2 d = glm::abs(moved - phase);
    EXPECT_LT(std::min(d.x, 1.0f - d.x), 2e-2f);
    EXPECT_LT(std::min(d.y, 1.0f - d.y), 2e-2f);
  }
}

}  // namespace
}  // namespace platform

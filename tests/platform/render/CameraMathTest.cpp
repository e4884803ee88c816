/*
 * Checks the camera maths that turns world points into pixels, directions into rotations and
 * matrices into a culling frustum. The first test runs the table of poses through worldToScreen,
 * and the later ones probe signs, lookAlong and sphere culling directly. Forward is +z and up is
 * +y in world space, while screen y grows downward.
 */
#include "platform/render/CameraMath.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr glm::ivec2 kViewport{200, 100};

struct ProjectionCase {
  const char* what;
  float yawDegrees;
  float pitchDegrees;
  glm::vec3 point;
  glm::vec2 screen;  // expected pixel, top-left origin
};

// Camera at the origin; a point 10 units along the view lands in the middle (100, 50).
const ProjectionCase kProjections[] = {
    // what                          yaw   pitch  point           screen
    {"ahead", 0, 0, {0, 0, 10}, {100, 50}},
    {"yawed 90 looks along +x", 90, 0, {10, 0, 0}, {100, 50}},
    {"pitched 90 looks down", 0, 90, {0, -10, 0}, {100, 50}},
};

TEST(CameraMath, PointsAlongTheViewLandInTheMiddle) {
  for (const ProjectionCase& c : kProjections) {
    SCOPED_TRACE(c.what);
    CameraView camera;
    // Pitch sits on the right, so it is applied first, about x, and yaw then turns the result
    // about the world's y axis.
    camera.rotation = glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0)) *
                      glm::angleAxis(glm::radians(c.pitchDegrees), glm::vec3(1, 0, 0));
    const auto screen = worldToScreen(camera, kViewport, c.point);
    ASSERT_TRUE(screen.has_value());
    EXPECT_NEAR(screen->x, c.screen.x, 1e-3f);
    EXPECT_NEAR(screen->y, c.screen.y, 1e-3f);
  }
}

TEST(CameraMath, RightIsRightAndUpIsUpOnScreen) {
  const CameraView camera;
  EXPECT_GT(worldToScreen(camera, kViewport, {1, 0, 10})->x, 100.0f);
  // One unit up must land above row 50, which means a smaller y.
  EXPECT_LT(worldToScreen(camera, kViewport, {0, 1, 10})->y, 50.0f);
  EXPECT_FALSE(worldToScreen(camera, kViewport, {0, 0, -10}).has_value());
}

TEST(CameraMath, LookAlongTurnsForwardOntoTheDirection) {
  // (0, -1, 0) is parallel to the up axis and (0, 0, -2) is a half turn of length 2, so neither
  // may upset the rotation.
  for (glm::vec3 direction : {glm::vec3(1, 0, 0), glm::vec3(0.3f, -0.8f, 0.5f), glm::vec3(0, -1, 0),
                              glm::vec3(0, 0, -2)}) {
    const glm::vec3 forward = lookAlong(direction) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(forward, glm::normalize(direction)), 1.0f, 1e-5f);
  }
}

TEST(CameraMath, FrustumKeepsSpheresThatTouchTheView) {
  CameraView camera;
  camera.farPlane = 100.0f;
  const glm::mat4 viewProjection =
      projectionMatrix(camera, 2.0f) * viewMatrix(camera.position, camera.rotation);
  const Frustum frustum = Frustum::fromMatrix(viewProjection);
  EXPECT_TRUE(frustum.intersectsSphere({0, 0, 10}, 0.1f));
  EXPECT_FALSE(frustum.intersectsSphere({0, 0, -10}, 1.0f));   // behind
  EXPECT_FALSE(frustum.intersectsSphere({0, 0, 120}, 1.0f));   // past the far plane
  EXPECT_FALSE(frustum.intersectsSphere({100, 0, 10}, 1.0f));  // far off to the right
  // The sphere spans z from -20.5 to 0.5, so it reaches half a unit past the eye.
  EXPECT_TRUE(frustum.intersectsSphere({0, 0, -10}, 10.5f));   // large enough to reach the eye
}

}  // namespace
}  // namespace platform

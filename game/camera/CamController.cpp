#include "game/camera/CamController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace game {

namespace {

// Step used while the game is paused, so the camera still moves.
constexpr float kPausedStepSeconds = 1.0f / 30.0f;

bool isShown(const platform::Ref<PlacementController>& controller) {
  const PlacementController* c = controller.get();
  return c && c->gridViewShown();
}

}  // namespace

void translateSelf(platform::Transform& transform, const platform::Vec3& offset) {
  transform.setPosition(transform.position() + transform.rotation() * offset);
}

void CamController::resetSpeeds() {
  movespeed = 0.0f;
  zoomSpeed = 0.0f;
  mouseSensitivity = 0.0f;
  clampAngle = 0.0f;
}

void CamController::start() {
  const platform::Vec3 euler = transform().localEulerAngles();
  rotationY = euler.y;
  // Angles read back in [0, 360): a camera looking 10° up reads 350°, which the pitch limit would
  // flip to looking down at the first turn. Read it as −10° so the limit pulls it to the nearer
  // side.
  rotationX = euler.x >= 180.0f ? euler.x - 360.0f : euler.x;

  // Only the campaign and Halloween controllers stop the keyboard camera.
  characterPlacer.reset(PlacementController::of(scene(), PlacementKind::Campaign));
  characterPlacementHalloween.reset(PlacementController::of(scene(), PlacementKind::Halloween));
}

bool CamController::gridViewShown() const {
  return isShown(characterPlacer) || isShown(characterPlacementHalloween);
}

void CamController::update() {
  if (gridViewShown()) return;
  timescale = platform::Time::timeScale == 0.0f ? kPausedStepSeconds : platform::Time::deltaTime;

  const platform::Input& input = platform::Input::instance();
  platform::Transform& t = transform();
  const float step = movespeed * timescale;
  if (input.getKey("a")) translateSelf(t, {-step, 0.0f, 0.0f});
  if (input.getKey("d")) translateSelf(t, {step, 0.0f, 0.0f});
  if (input.getKey("left shift")) {
    if (input.getKey("w")) translateSelf(t, {0.0f, step, 0.0f});
    if (input.getKey("s")) translateSelf(t, {0.0f, -step, 0.0f});
  } else {
    if (input.getKey("w")) translateSelf(t, {0.0f, 0.0f, step});
    if (input.getKey("s")) translateSelf(t, {0.0f, 0.0f, -step});
  }

  // Holding both buttons turns twice as fast.
  if (input.getMouseButton(2)) rotateCamera(input.getAxis("Mouse X"), -input.getAxis("Mouse Y"));
  if (input.getMouseButton(1)) rotateCamera(input.getAxis("Mouse X"), -input.getAxis("Mouse Y"));

  translateSelf(t, {0.0f, 0.0f, input.getAxis("Mouse ScrollWheel") * zoomSpeed * timescale});
}

void CamController::rotateCamera(float mouseX, float mouseY) {
  rotationY += mouseSensitivity * mouseX * timescale;
  rotationX += timescale * mouseSensitivity * mouseY;
  // Not std::clamp: a negative limit must not be undefined behaviour.
  if (rotationX < -clampAngle) {
    rotationX = -clampAngle;
  } else if (rotationX > clampAngle) {
    rotationX = clampAngle;
  }
  transform().setRotation(platform::quatFromEuler({rotationX, rotationY, 0.0f}));
}

}  // namespace game

#pragma once
// Registration entry point of the camera and settings module.

namespace game {

/// Registers CamController, CamJoystick and Settings with their operations (idempotent).
void registerCameraComponents();

}  // namespace game

#pragma once
// The touch layout on desktop (--touch): every scene with a camera rig gets the on-screen camera
// joystick, so its placement controller runs in mobile mode.

#include <memory>
#include <string>

#include "platform/core/FieldCodec.h"

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace game {

/// Name of the joystick prefab (assets/ui/CamJoystick.prefab.json).
inline constexpr const char* kCamJoystickPrefab = "CamJoystick";

/// Adds the joystick prefab to a running scene at its root and returns the copy; throws
/// platform::ResourceError when the prefab is missing. Controllers that already woke do not see
/// it: use installTouchSceneLoader to have it there when a scene wakes.
platform::GameObject& addCamJoystick(platform::Scene& scene);
/// The same for the active scene; nullptr when there is none.
platform::GameObject* addCamJoystickToActiveScene();

/// True when the document's main camera is the child of another object: a rig the joystick moves.
bool hasCameraRig(const platform::Json& sceneDocument);
/// Appends an object that copies the joystick prefab to a scene document, unless it has one.
void addCamJoystick(platform::Json& sceneDocument);
/// Builds scene `name` from assets, with the joystick added when it has a camera rig; throws
/// platform::SceneLoadError.
std::unique_ptr<platform::Scene> loadSceneWithCamJoystick(const std::string& name);
/// Makes the scene manager load every scene through loadSceneWithCamJoystick.
void installTouchSceneLoader();

}  // namespace game

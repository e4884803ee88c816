#pragma once
// The camera components look at the scene's placement controller (is the grid view open, is the
// troop panel hidden). They find it by its registered type name and read its animator fields
// through the component registry, so the camera does not link the placement module, which in turn
// looks for the CamJoystick to decide mobile mode.

#include <string>
#include <string_view>

namespace platform {
class Animator;
class Component;
class Scene;
}  // namespace platform

namespace game::placementControllers {

/// Registered type names of the controllers, one per kind of scene.
inline constexpr std::string_view kCampaign = "CharacterPlacement";
inline constexpr std::string_view kHalloween = "CharacterPlacementHalloween";
inline constexpr std::string_view kSandbox = "SandBoxPlacement";
inline constexpr std::string_view kOnline = "CharacterPlacementOnline";
inline constexpr std::string_view kArmyEditor = "CreateArmyPlacer";

/// The controller's field holding the grid view animator (bool "show").
inline constexpr const char* kGridField = "grid";
/// The controller's field holding the troop panel animator (bool "hide panel").
inline constexpr const char* kTroopPanelField = "leftPanelAnimator";

/// The first component of exactly this registered type on an active object, or nullptr (also when
/// no such type is registered).
platform::Component* find(const platform::Scene& scene, std::string_view typeName);

/// The Animator that a reference field of `controller` points at, or nullptr when the field is
/// empty, unknown or not on an object with an Animator.
platform::Animator* animatorField(platform::Component& controller, const std::string& field);

}  // namespace game::placementControllers

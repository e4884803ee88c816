#pragma once
// The touch camera: an on-screen joystick moves the camera rig (the main camera's parent) while a
// finger drags it, and a one-finger swipe elsewhere turns the rig while the troop panel is hidden.
// Speeds follow the stored camera settings, re-read every half second. A scene holding an active
// CamJoystick runs its placement controller in mobile mode.

#include "game/role/PlacementController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Slider.h"

namespace game {

/// Joystick and swipe control of the camera rig; on the joystick's UI object.
class CamJoystick : public platform::Behaviour,
                    public platform::ui::PointerDownHandler,
                    public platform::ui::DragHandler,
                    public platform::ui::PointerUpHandler {
 public:
  /// Half size of the box the rig may leave only to be pushed back, world units.
  static constexpr float kBoxHalfSize = 125.0f;
  /// Lowest rig height before it is pushed back, world units.
  static constexpr float kFloor = -0.01f;

  /// The joystick's base area.
  platform::Ref<platform::ui::Image> background;
  /// The knob, moved inside the base.
  platform::Ref<platform::ui::Image> knob;
  /// Move speed: 2 × "camMoveSpeed", world units per second at full deflection.
  float sensitivity = 0.0f;
  /// Kept for the scene data; nothing reads it.
  float zoomSpeed = 0.0f;
  /// Swipe turn speed: "camMouseSensitivity" ÷ 100 × 0.5.
  float rotateSpeed = 0.0f;
  /// Kept for the scene data; nothing reads it.
  platform::Ref<platform::ui::Slider> zoomIndicator;
  /// The camera rig: the main camera's parent, found at start.
  platform::Ref<platform::Transform> cameraController;
  /// Joystick deflection (x sideways, z forward), length at most 1.
  platform::Vec3 direction{0.0f};
  // The scene's placement controller of each kind, if any (found at start).
  platform::Ref<PlacementController> characterPlacer;
  platform::Ref<PlacementController> sandBoxPlacement;
  platform::Ref<PlacementController> characterPlacementOnline;
  platform::Ref<PlacementController> createArmyPlacer;
  platform::Ref<PlacementController> characterPlacementHalloween;
  /// Rig yaw set by swipes, degrees.
  float x = 0.0f;
  /// Rig pitch set by swipes, degrees (not clamped).
  float y = 0.0f;
  /// The joystick is being dragged.
  bool joystick = false;
  /// Kept for the scene data; nothing reads it.
  bool canRotate = false;

  template <class V>
  void visit(V& v) {
    v("background", background);
    v("knob", knob);
    v("sensitivity", sensitivity);
    v("zoomSpeed", zoomSpeed);
    v("rotateSpeed", rotateSpeed);
    v("zoomIndicator", zoomIndicator);
    v("cameraController", cameraController);
    v("direction", direction);
    v("x", x);
    v("y", y);
    v("joystick", joystick);
    v("canRotate", canRotate);
  }

  /// Reads the speeds from the stored camera settings.
  void getPlayerSettings();
  /// Turns the rig by the movement of the one finger on the screen this step.
  void Rotate();
  /// True when a rig position lies outside the allowed box.
  static bool CheckPosition(const platform::Vec3& camPosition);

  void onPointerDown(const platform::ui::PointerEvent& event) override;
  void onDrag(const platform::ui::PointerEvent& event) override;
  void onPointerUp(const platform::ui::PointerEvent& event) override;

 protected:
  void start() override;
  void fixedUpdate() override;

 private:
  // Direction zero, knob back to the centre, idle.
  void release();
  // The pointer that pressed the joystick is still down this frame.
  bool pointerHeld() const;
  // The one finger on the screen belongs to the joystick: it pressed it, or lands on it now.
  bool fingerOnJoystick() const;

  // The pointer (finger id or mouse) that pressed the joystick, until its release event.
  static constexpr int kNoPointer = -1000;
  int pointer_ = kNoPointer;
};

}  // namespace game

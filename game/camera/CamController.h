#pragma once
// The keyboard and mouse camera: a/d/w/s move it in its own axes (w/s up and down with left shift
// held), the middle or right mouse button turns it, the wheel moves it forward and back. It keeps
// moving while the game is paused and stands still while the placement grid view is open.

#include "game/role/PlacementController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace game {

/// Free-flying camera for keyboard and mouse; on the camera object.
class CamController : public platform::Behaviour {
 public:
  // Shared by every camera and 0 until the settings menu sets them from the store.
  /// Move speed, world units per second.
  static inline float movespeed = 0.0f;
  /// Wheel move speed, world units per wheel axis unit and second.
  static inline float zoomSpeed = 0.0f;
  /// Turn speed, degrees per mouse axis unit and second.
  static inline float mouseSensitivity = 0.0f;
  /// Pitch limit either way, degrees.
  static inline float clampAngle = 0.0f;

  /// Current yaw, degrees.
  float rotationY = 0.0f;
  /// Current pitch, degrees.
  float rotationX = 0.0f;
  /// Seconds this frame's movement is scaled by.
  float timescale = 0.0f;
  /// The campaign controller, if the scene has one (found at start).
  platform::Ref<PlacementController> characterPlacer;
  /// The Halloween controller, if the scene has one (found at start).
  platform::Ref<PlacementController> characterPlacementHalloween;

  template <class V>
  void visit(V& v) {
    v("rotationY", rotationY);
    v("rotationX", rotationX);
    v("timescale", timescale);
  }

  /// Turns by mouse axis amounts: yaw by `mouseX`, pitch by `mouseY` (clamped), roll 0.
  void rotateCamera(float mouseX, float mouseY);

  /// The four shared speeds back to 0 (tests).
  static void resetSpeeds();

 protected:
  void start() override;
  void update() override;

 private:
  // True while one of the two controllers has its grid view shown.
  bool gridViewShown() const;
};

/// Moves `transform` by `offset` given in its own axes (world units).
void translateSelf(platform::Transform& transform, const platform::Vec3& offset);

}  // namespace game

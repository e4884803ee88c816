#pragma once
// Watching a recording in a window: the recorded input drives the game while the viewer pauses,
// changes the speed (0.25x to 4x) and looks around with a free camera of his own. The viewer's
// input never reaches the game, so what happens is exactly what a headless replay computes; only
// how many fixed frames run per shown frame, and where the picture is taken from, change.

#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace app {

/// The viewer's side of a watched replay.
class ReplayWatch {
 public:
  /// Speeds the viewer steps through, game frames per shown frame.
  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

  /// Starts at `speed` (taken to the nearest step).
  explicit ReplayWatch(float speed = 1.0f);

  /// A free camera pose.
  struct Pose {
    platform::Vec3 position{0.0f};
    platform::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  /// Reads the viewer's keys and mouse of one shown frame of `realSeconds`: Space pauses, "-" / "["
  /// and "=" / "]" step the speed, W/A/S/D or the arrows move the free camera, the right or middle
  /// button held turns it, the wheel moves it forward and back, C gives the view back to the
  /// recorded camera. `recordedCamera` is where the game's own camera is now.
  void read(const platform::Input& viewer, float realSeconds, const Pose& recordedCamera);
  /// Game frames to run in this shown frame (0 while paused; at 0.25x one frame every four).
  int framesToRun();

  bool paused() const { return paused_; }
  float speed() const { return kSpeeds[speedIndex_]; }
  /// The free camera once the viewer moved it; empty while the recorded camera is shown.
  const std::optional<Pose>& freeCamera() const { return free_; }
  /// "Replay 2x", "Replay 0.25x (paused)": for the window title.
  std::string status() const;

 private:
  int speedIndex_ = 2;
  bool paused_ = false;
  float owed_ = 0.0f;  // game frames earned but not yet run
  std::optional<Pose> free_;
  float yaw_ = 0.0f;    // degrees, of the free camera
  float pitch_ = 0.0f;  // degrees
};

}  // namespace app

#pragma once
// One frame of the active scene: starts, fixed physics steps, update, timers and sequences,
// lateUpdate, end of frame, deferred destroys, then a pending scene load.

namespace platform {

class Scene;

/// Advances the game by frames.
class FrameLoop {
 public:
  /// Most physics steps taken in one frame; time beyond them is dropped so a slow frame cannot
  /// snowball.
  static constexpr int kMaxStepsPerFrame = 8;

  /// Runs one frame of the active scene with `realDeltaSeconds` of real time.
  void frame(float realDeltaSeconds);
  /// Runs one frame of a given scene (no scene loads are applied).
  void frame(Scene& scene, float realDeltaSeconds);

 private:
  double accumulator_ = 0.0;
};

}  // namespace platform

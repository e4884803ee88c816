#pragma once
// The engine clock. Game time is real time scaled by `timeScale`; fixed physics steps of
// `fixedDeltaTime` seconds of game time are taken from an accumulator.

#include <cstdint>

namespace platform {

/// Process-wide clock values, advanced by the frame loop.
struct Time {
  /// Scale of game time against real time; 0 pauses timers, sequences and physics.
  static inline float timeScale = 1.0f;
  /// Game seconds of the current frame (real Δt × timeScale; inside fixedUpdate the fixed step).
  static inline float deltaTime = 0.0f;
  /// Real seconds of the current frame.
  static inline float unscaledDeltaTime = 0.0f;
  /// Game seconds since start.
  static inline double time = 0.0;
  /// Real seconds since start.
  static inline double realtimeSinceStartup = 0.0;
  /// Length of one physics step in game seconds.
  static inline float fixedDeltaTime = 0.02f;
  /// Frames run so far.
  static inline uint64_t frameCount = 0;
  /// Frame rate the game asks the window loop for (-1: as fast as vsync allows).
  static inline int targetFrameRate = -1;
  /// Whether the screen may sleep while the game runs.
  static inline bool screenSleepAllowed = true;

  /// Slack when comparing game times, so a wait of n frame steps is not lost to rounding.
  static constexpr double kEpsilon = 1e-5;

  /// Back to the start values (tests).
  static void reset() {
    timeScale = 1.0f;
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    time = 0.0;
    realtimeSinceStartup = 0.0;
    fixedDeltaTime = 0.02f;
    frameCount = 0;
    targetFrameRate = -1;
    screenSleepAllowed = true;
  }
};

}  // namespace platform

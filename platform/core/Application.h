#pragma once
// Process-level requests from game code to the program loop.

namespace platform {

/// Asks the program to end after the current frame.
class Application {
 public:
  static void quit(int exitCode = 0) {
    quitRequested_ = true;
    exitCode_ = exitCode;
  }
  static bool quitRequested() { return quitRequested_; }
  static int exitCode() { return exitCode_; }
  /// Clears a request (tests).
  static void reset() {
    quitRequested_ = false;
    exitCode_ = 0;
  }

 private:
  static inline bool quitRequested_ = false;
  static inline int exitCode_ = 0;
};

}  // namespace platform

#pragma once
// The game as a program: sets up the engine, loads the first scene and runs frames until done.

#include "app/AppOptions.h"

namespace app {

/// One run of the game.
class GameApp {
 public:
  explicit GameApp(AppOptions options) : options_(std::move(options)) {}
  /// Runs to the end; returns the process exit code.
  int run();

 private:
  bool setUp();
  int runHeadless();
  bool writeDump() const;

  AppOptions options_;
};

/// Registers every component type of the engine and the game.
void registerAllComponents();

}  // namespace app

#pragma once
// The game as a program: sets up the engine, loads the first scene and runs frames until done, in
// a window, offscreen or headless, optionally recording or replaying its input.

#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "platform/input/InputRecording.h"

namespace platform {
class RenderContext;
class Renderer;
class SceneRenderer;
class SdlInputFeed;
}  // namespace platform

namespace app {

/// One run of the game.
class GameApp {
 public:
  explicit GameApp(AppOptions options);
  ~GameApp();
  /// Runs to the end; returns the process exit code.
  int run();

 private:
  enum class Mode { Headless, Offscreen, Window };

  bool loadReplay();
  bool openRenderer();
  bool setUp();
  int runFrames();
  bool writeDump() const;
  bool writeScreenshot() const;
  void shutDown();

  AppOptions options_;
  Mode mode_ = Mode::Headless;
  std::optional<platform::InputRecording> replay_;
  std::unique_ptr<platform::RenderContext> context_;
  std::unique_ptr<platform::Renderer> renderer_;
  std::unique_ptr<platform::SceneRenderer> sceneRenderer_;
  std::unique_ptr<platform::SdlInputFeed> sdlFeed_;
  int framesRun_ = 0;
};

/// Registers every component type of the engine and the game.
void registerAllComponents();

}  // namespace app

#pragma once
// The game as a program: sets up the engine, loads the first scene and runs frames until done, in
// a window, offscreen or headless, optionally recording or replaying its input.

#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "app/ReplayWatch.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputRecording.h"
#include "platform/time/FrameLoop.h"

namespace platform {
class RenderContext;
class Renderer;
class SceneRenderer;
class SdlInputFeed;
class DeepLinkSocket;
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
  /// Hands --open-url to a running game (true: this start is done) or keeps it as the launch
  /// link, then listens for the links of later starts. A replay takes no link.
  bool handOverLink(int& exitCode);
  bool openRenderer();
  bool setUp();
  int runFrames();
  // One game frame of `dt` seconds after the input's frame began: scene, services between frames.
  void advance(float dt);
  // A whole game frame: the input's frame, then advance().
  void stepGame(float dt);
  // While watching: the viewer's controls, and the shown frame's view.
  void watchControls(float realSeconds);
  // The start conditions of the scene about to load, for its own recording ("Save replay").
  void noteSceneLoad(const std::string& name);
  // Starts the recording of a scene that was just loaded.
  void startSceneRecording();
  // A replay's start conditions: game clock, time scale, random state, and a scratch store.
  void applyReplayStart();
  void drawFrame();
  bool writeDump() const;
  bool writeScreenshot() const;
  bool writeContrastReport() const;
  void shutDown();

  AppOptions options_;
  Mode mode_ = Mode::Headless;
  std::optional<platform::InputRecording> replay_;
  std::unique_ptr<platform::RenderContext> context_;
  std::unique_ptr<platform::Renderer> renderer_;
  std::unique_ptr<platform::SceneRenderer> sceneRenderer_;
  std::unique_ptr<platform::SdlInputFeed> sdlFeed_;
  // A watched replay: the window's input goes to the viewer, never to the game.
  std::optional<ReplayWatch> watch_;
  platform::Input viewerInput_;
  std::string windowTitle_;
  platform::FrameLoop loop_;
  // The running scene's own recording, restarted at every scene load.
  std::optional<platform::RecordingHeader> sceneStart_;
  std::unique_ptr<platform::InputRecorder> sceneRecorder_;
  int sceneFrames_ = 0;  // game frames run since sceneRecorder_ started
  std::unique_ptr<platform::DeepLinkSocket> linkSocket_;
  int framesRun_ = 0;
  int framesDrawn_ = 0;  // the value of framesRun_ when the last frame was drawn
};

}  // namespace app

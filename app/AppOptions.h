#pragma once
// Command line of the game executable.

#include <optional>
#include <string>

namespace app {

/// Everything the command line can ask for.
struct AppOptions {
  bool headless = false;         ///< no window, no GL: simulation only
  bool offscreen = false;        ///< render without a window (SDL offscreen driver)
  bool touch = false;            ///< force the touch layout on desktop
  std::string scene;             ///< scene to start in; empty: build position 0
  int battle = 0;                ///< > 0: "Battlefield" stages this many units a side
  int frames = -1;               ///< frames to run; -1: until quit
  std::optional<uint32_t> seed;  ///< engine random seed
  std::string dataDir;           ///< per-user data folder (prefs live here)
  std::string assetsDir;         ///< assets folder
  std::string dumpScene;         ///< write the active scene as JSON here at the end
  std::string record;            ///< record input to this file
  std::string replay;            ///< play input back from this file
  std::string screenshot;        ///< save a PNG of the last frame here
  std::string server;            ///< online server URL; empty: the stored setting, else offline
  bool watch = false;            ///< play the replay in a window (or offscreen) for a viewer
  float watchSpeed = 1.0f;       ///< starting speed of a watched replay, 0.25 to 4
  bool stats = false;            ///< headless: print the last battle's statistics after the outcome
  std::string contrastReport;    ///< write how each text of the last frame stands out here (JSON)
  std::string openUrl;  ///< a link of the game's scheme to open (or hand to a running game)
  int width = 1280;
  int height = 720;
  float frameStep = 1.0f / 60.0f;  ///< fixed Δt of headless and offscreen frames, seconds
  int threads = -1;  ///< worker threads for the crowd; -1: as many as suit the machine
};

}  // namespace app

// ironfield: the game executable. Parses the command line and hands over to GameApp.

#include <CLI/CLI.hpp>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/GameApp.h"
#include "app/HeadlessEngine.h"
#include "game/solver/SolveCommand.h"
#include "platform/jobs/JobSystem.h"
#include "platform/nav/NavSystem.h"

namespace {

// Refuses a --data-dir that SQLite would read as a URI (an in-memory store or another file).
std::string notAUri(const std::string& folder) {
  return folder.starts_with("file:")
             ? "a data folder starting with \"file:\" is not allowed (write ./" + folder + ")"
             : std::string();
}

// The text of a file: URL's path with its %XX escapes decoded; nullopt for a broken escape or an
// escaped NUL.
std::optional<std::string> percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    const char c = static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

// The positional argument, as the desktop entry (Exec=ironfield %u) or a player gives it: a link
// of the game is opened like --open-url; a file: URL (on this machine) or a path names a replay to
// watch. Any other link is handed to the link check, which refuses it. Returns why it is refused,
// or "" once `options` holds it.
std::string takeTarget(const std::string& target, app::AppOptions& options) {
  const size_t scheme = target.find("://");
  const bool fileUrl = target.starts_with("file://");
  if (!fileUrl && (scheme != std::string::npos || target.starts_with("ironfield:"))) {
    if (!options.openUrl.empty()) return "give one link: --open-url or the argument, not both";
    options.openUrl = target;
    return "";
  }
  std::string path = target;
  if (fileUrl) {
    // file:///path or file://localhost/path; another host's file is not ours to open.
    std::string rest = target.substr(7);
    if (rest.starts_with("localhost/")) rest.erase(0, 9);
    if (!rest.starts_with("/")) return target + ": not a file on this machine";
    const auto decoded = percentDecoded(rest);
    if (!decoded) return target + ": a broken %-escape";
    path = *decoded;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return path + ": no such replay file";
  options.replay = path;
  options.watch = true;
  return "";
}

int runGame(int argc, char** argv) {
  app::AppOptions options;
  CLI::App cli{"Ironfield - place your troops, then watch the battle.", "ironfield"};
  cli.add_flag("--headless", options.headless,
               "Run without a window or renderer (simulation only)");
  cli.add_flag("--offscreen", options.offscreen, "Render without a window (for screenshots)");
  cli.add_flag("--touch", options.touch, "Use the touch layout (joystick and grid view)");
  cli.add_option("--scene", options.scene,
                 "Scene to start in (default: the first scene of the build)");
  cli.add_option("--battle", options.battle,
                 "Watch N against N mixed troops fight in the \"Battlefield\" scene")
      ->check(CLI::Range(1, 20000));
  cli.add_option("--frames", options.frames, "Number of frames to run, then quit")
      ->check(CLI::Range(-1, 100'000'000));
  cli.add_option("--seed", options.seed, "Seed of the engine random generator");
  cli.add_option("--data-dir", options.dataDir, "Folder for saved progress and settings")
      ->check(notAUri);
  cli.add_option("--assets", options.assetsDir, "Folder of the game's assets")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--dump-scene", options.dumpScene,
                 "Write the active scene as JSON to this file at the end");
  cli.add_option("--record", options.record, "Record the input of this run to a file");
  cli.add_option("--replay", options.replay,
                 "Play back recorded input from a file (headless unless --watch)")
      ->check(CLI::ExistingFile);
  cli.add_flag("--watch", options.watch,
               "Watch the --replay in a window (or --offscreen): Space pauses, - and = change the "
               "speed, W/A/S/D, right mouse and wheel move a free camera, C gives the view back");
  cli.add_option("--watch-speed", options.watchSpeed, "Starting speed of --watch, 0.25 to 4")
      ->check(CLI::Range(0.25f, 4.0f));
  std::string target;
  cli.add_option("replay-or-link", target,
                 "A saved replay (.ironfield-replay, a path or a file:// URL) to watch, or a link "
                 "of the game (ironfield://...) to open");
  cli.add_option("--screenshot", options.screenshot, "Save a PNG of the last frame");
  cli.add_option("--server", options.server,
                 "Play online through the ironfield-server at this URL (http:// or https://)");
  cli.add_flag("--stats", options.stats,
               "Headless: print the last battle's statistics after the outcome line");
  cli.add_option("--contrast-report", options.contrastReport,
                 "Write the contrast of every text of the last frame against what is behind it "
                 "(JSON)");
  cli.add_option("--open-url", options.openUrl,
                 "Open a link of the game (ironfield://...); a game already running takes it");
  cli.add_option("--width", options.width, "Window or offscreen width in pixels")
      ->check(CLI::Range(1, 16384));
  cli.add_option("--height", options.height, "Window or offscreen height in pixels")
      ->check(CLI::Range(1, 16384));
  int solveLevel = 0;
  std::string levelAsset = "Level data";
  double solveSeconds = 60.0;
  cli.add_option("--solve-level", solveLevel,
                 "Search a winning placement for campaign level N (from 1), headless");
  cli.add_option("--level-asset", levelAsset,
                 "Level asset --solve-level reads (default \"Level data\")");
  cli.add_option("--solve-seconds", solveSeconds, "Time --solve-level may search (default 60 s)");
  cli.add_option("--threads", options.threads,
                 "Worker threads for the units' steering (default: up to 3, one less than the "
                 "machine's; 0: all on the main thread); battles play the same on any number")
      ->check(CLI::Range(0, 64));
  CLI11_PARSE(cli, argc, argv);
  if (!target.empty()) {
    // Opened from the desktop (a replay file or a link) or by name.
    if (const std::string refused = takeTarget(target, options); !refused.empty()) {
      std::cerr << "ironfield: " << refused << "\n";
      return 2;
    }
  }
  // Outlives every scene of the run; GameApp and the solver are done with them before it goes.
  platform::JobSystem jobs(options.threads >= 0 ? options.threads
                                                : platform::JobSystem::defaultWorkerCount());
  platform::NavSystem::setJobSystem(&jobs);
  struct ForgetJobs {
    ~ForgetJobs() { platform::NavSystem::setJobSystem(nullptr); }
  } forgetJobs;
  if (solveLevel > 0) {
    app::setUpHeadlessEngine(options.assetsDir);
    return game::solveLevelCommand(solveLevel, solveSeconds, levelAsset);
  }
  return app::GameApp(options).run();
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever a broken file or a failed allocation throws ends the game with its message.
  try {
    return runGame(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "ironfield: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "ironfield: stopped by an unknown error\n";
  }
  return 1;
}

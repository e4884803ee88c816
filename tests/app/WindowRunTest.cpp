// The game in a window, as a player starts it: frames timed by the real clock, the SDL input feed
// attached, the picture swapped to the window. The window sits on SDL's offscreen driver, so no
// display is needed; what the run ends with is checked, never how long it took.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include <sys/wait.h>

#include "tests/app/PictureChecks.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowRunTest, AStagedBattleRunsInRealTimeAndEndsWithItsPicture) {
  const fs::path dir = pictures::freshScratchFolder("ironfield-window-");
  const fs::path shot = dir / "shot.png";
  const fs::path dump = dir / "dump.json";
  const fs::path log = dir / "run.log";
  // No --offscreen and no replay: the window's own loop.
  const std::string command =
      "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen '" + std::string(IRONFIELD_GAME_EXE) +
      "' --battle 10 --frames 20 --data-dir '" + (dir / "data").string() + "' --screenshot '" +
      shot.string() + "' --dump-scene '" + dump.string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream logFile(log);
  const std::string output((std::istreambuf_iterator<char>(logFile)), {});
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  for (const char* fault : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
    EXPECT_EQ(output.find(fault), std::string::npos) << output;

  // Twenty frames are far too few for a side to fall: all twenty units stand in the scene.
  std::ifstream dumpFile(dump);
  const nlohmann::json scene = nlohmann::json::parse(dumpFile);
  EXPECT_EQ(scene.at("scene"), "Battlefield");
  std::map<std::string, int> tags;
  for (const nlohmann::json& object : scene.at("objects"))
    ++tags[object.value("tag", "")];
  EXPECT_EQ(tags["Knight"], 10);
  EXPECT_EQ(tags["Enemy"], 10);

  // The last frame reached the window: both sides in their colours, the player's on the left.
  std::string error;
  const std::optional<pictures::Image> image = platform::loadImage(shot, &error);
  ASSERT_TRUE(image) << error << "\n" << output;
  pictures::keep(*image, "window-battle");
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 720);
  const pictures::Blob blue = pictures::find(*image, pictures::isKnightBlue);
  const pictures::Blob red = pictures::find(*image, pictures::isEnemyRed);
  EXPECT_GT(blue.pixels, 50);
  EXPECT_GT(red.pixels, 50);
  EXPECT_LT(blue.center.x, red.center.x);
  fs::remove_all(dir);
}

}  // namespace

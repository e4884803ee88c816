// Recorded battles watched by a viewer: the viewer's speed, pause and camera never change what the
// recording plays to.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/ReplayWatch.h"
#include "platform/input/InputEvent.h"
#include "tests/app/PictureChecks.h"

namespace {

struct GameResult {
  int status = -1;
  std::string output;
  /// The lines from "outcome" on: what the battle decided.
  std::string result() const {
    const size_t at = output.find("outcome ");
    return at == std::string::npos ? std::string() : output.substr(at);
  }
};

GameResult game(const std::string& arguments, const std::filesystem::path& scratch) {
  const std::filesystem::path log = scratch / "log.txt";
  const std::string command = "SDL_AUDIODRIVER=dummy '" + std::string(IRONFIELD_GAME_EXE) + "' " +
                              arguments + " > '" + log.string() + "' 2>/dev/null";
  GameResult run;
  run.status = std::system(command.c_str());
  std::ifstream in(log);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

constexpr const char* kLevel1 = "assets/recordings/Desert-level-1.txt";

}  // namespace

TEST(ReplayTest, AReplayWatchedOffscreenAtFourTimesEndsAsTheHeadlessOne) {
  const auto scratch = pictures::freshScratchFolder("replay-");
  std::filesystem::create_directories(scratch / "watched");
  // The battle of the first level is over by frame 700.
  const std::string common = std::string("--replay ") + kLevel1 + " --frames 700 --stats";
  const GameResult headless =
      game(common + " --headless --data-dir '" + (scratch / "data").string() + "'", scratch);
  const GameResult watched = game(common + " --offscreen --watch --watch-speed 4 --data-dir '" +
                                      (scratch / "watched").string() + "'",
                                  scratch);
  ASSERT_EQ(headless.status, 0) << headless.output;
  ASSERT_EQ(watched.status, 0) << watched.output;
  ASSERT_NE(headless.result().find("outcome victory"), std::string::npos) << headless.output;
  EXPECT_NE(headless.result().find("stats best player Swordsman"), std::string::npos);
  EXPECT_EQ(watched.result(), headless.result());
}

namespace {

// The viewer's keys, pressed in one shown frame.
void press(platform::Input& viewer, std::initializer_list<platform::KeyCode> keys) {
  for (platform::KeyCode key : keys)
    viewer.push(platform::InputEvent::keyDown(key));
  viewer.beginFrame();
  for (platform::KeyCode key : keys)
    viewer.push(platform::InputEvent::keyUp(key));
}

// Game frames run over `shown` shown frames.
int framesOver(app::ReplayWatch& watch, int shown) {
  int total = 0;
  for (int i = 0; i < shown; ++i)
    total += watch.framesToRun();
  return total;
}

}  // namespace

TEST(ReplayTest, TheViewersSpeedAndPauseSetHowManyGameFramesEachShownFrameRuns) {
  using platform::KeyCode;
  struct Case {
    float start;
    std::initializer_list<KeyCode> keys;
    int framesOverEight;
  };
  // starting speed, keys pressed, game frames in 8 shown frames
  const Case cases[] = {
      {1.0f, {}, 8},
      {4.0f, {}, 32},
      {0.25f, {}, 2},
      {1.0f, {KeyCode::Equals}, 16},
      {4.0f, {KeyCode::RightBracket}, 32},  // 4x is the fastest
      {0.5f, {KeyCode::Minus}, 2},
      {0.25f, {KeyCode::LeftBracket}, 2},  // 0.25x is the slowest
      {2.0f, {KeyCode::Space}, 0},
      {3.0f, {}, 16},  // a speed between steps starts at the nearest one
  };
  for (const Case& c : cases) {
    app::ReplayWatch watch(c.start);
    platform::Input viewer;
    press(viewer, c.keys);
    watch.read(viewer, 1.0f / 60.0f, {});
    EXPECT_EQ(framesOver(watch, 8), c.framesOverEight) << c.start;
  }
}

TEST(ReplayTest, TheFreeCameraStartsAtTheRecordedOneAndCGivesTheViewBack) {
  using platform::KeyCode;
  app::ReplayWatch watch;
  platform::Input viewer;
  const app::ReplayWatch::Pose recorded{{0.0f, 20.0f, -30.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
  viewer.beginFrame();
  watch.read(viewer, 0.1f, recorded);
  EXPECT_FALSE(watch.freeCamera()) << "no move, no free camera";
  viewer.push(platform::InputEvent::keyDown(KeyCode::W));
  viewer.beginFrame();
  watch.read(viewer, 0.5f, recorded);
  ASSERT_TRUE(watch.freeCamera());
  // Half a second forward along the recorded camera's view (+z) at 18 units a second.
  EXPECT_NEAR(watch.freeCamera()->position.z, -30.0f + 9.0f, 1e-3f);
  EXPECT_NEAR(watch.freeCamera()->position.y, 20.0f, 1e-3f);
  viewer.push(platform::InputEvent::keyUp(KeyCode::W));
  press(viewer, {KeyCode::C});
  watch.read(viewer, 0.1f, recorded);
  EXPECT_FALSE(watch.freeCamera());
}

TEST(ReplayTest, ASavedReplayPlaysBackToTheSameEndWithoutTouchingTheViewersProgress) {
  const auto scratch = pictures::freshScratchFolder("saved-replay-");
  // The first level as recorded, then "Save replay" on the end panel once the battle is over.
  std::ifstream level1(kLevel1);
  std::string recording;
  for (std::string line; std::getline(level1, line);) {
    if (line.rfind("3700 ", 0) == 0) break;  // the original run's end
    recording += line + "\n";
  }
  recording +=
      "760 move ui \"Canvas/End Panel/Save Replay Button\"\n761 button down 0\n"
      "762 button up 0\n800 screen 1280 720\n";
  const std::filesystem::path input = scratch / "level1-and-save.txt";
  std::ofstream(input) << recording;

  const GameResult played = game("--headless --stats --replay '" + input.string() +
                                     "' --data-dir '" + (scratch / "data").string() + "'",
                                 scratch);
  ASSERT_EQ(played.status, 0) << played.output;
  ASSERT_NE(played.result().find("outcome victory"), std::string::npos) << played.output;
  std::vector<std::filesystem::path> saved;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "data" / "replays"))
    saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].extension(), ".ironfield-replay");

  std::filesystem::create_directories(scratch / "viewer");
  const GameResult again = game("--headless --stats --replay '" + saved[0].string() +
                                    "' --data-dir '" + (scratch / "viewer").string() + "'",
                                scratch);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.result(), played.result());
  // The replay played on the values it was saved with: the viewer's own store got no gems.
  EXPECT_FALSE(std::filesystem::exists(scratch / "viewer" / "prefs.sqlite"));
}

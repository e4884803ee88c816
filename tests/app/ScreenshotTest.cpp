// The game executable's own --offscreen screenshots of a campaign level, driven by recorded input:
// during placement and during the battle. Each check names what a broken renderer would lose.
// Regions follow the level scene's camera and interface layout at 1280 × 720; colours that the
// scene file states exactly (ground material, sky, panel) are read from it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/app/PictureChecks.h"

namespace {

namespace fs = std::filesystem;
using pictures::Image;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The level, and where the player's units go inside its placement grid (x 4 … 24, z −12 … 8 in
// world units; the enemy waits at lower x): four peasants in front, a bowman behind them,
// and coins left for one more bowman.
constexpr const char* kLevel = "Desert";
struct Placing {
  const char* troopButton;  // empty: keep the troop chosen
  int x;
  int z;
};
constexpr Placing kPlacements[] = {
    {"", 8, -6}, {"", 8, -2}, {"", 8, 2}, {"", 10, -4}, {"3", 16, -2}};

// Colours the level scene gives: ground material, sky at the horizon, troop panel (RGBA).
struct SceneColours {
  glm::vec3 ground{0.0f};
  glm::vec3 skyHorizon{0.0f};
  glm::vec4 panel{0.0f};
};

glm::vec3 vec3Of(const nlohmann::json& c) {
  return {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>()};
}

SceneColours readSceneColours(const std::string& scene) {
  std::ifstream in("assets/scenes/" + scene + ".scene.json");
  const nlohmann::json file = nlohmann::json::parse(in);
  SceneColours colours;
  for (const nlohmann::json& object : file.at("objects")) {
    const std::string name = object.value("name", "");
    for (const nlohmann::json& c : object.value("components", nlohmann::json::array())) {
      const std::string type = c.value("type", "");
      if (name == "Ground" && type == "MeshRenderer")
        colours.ground = vec3Of(c.at("materials").at(0).at("color"));
      if (type == "RenderSettings") colours.skyHorizon = vec3Of(c.at("skyHorizon"));
    }
    if (name != "Canvas") continue;
    for (const nlohmann::json& child : object.value("children", nlohmann::json::array())) {
      if (child.value("name", "") != "Troop Panel") continue;
      for (const nlohmann::json& c : child.at("components"))
        if (c.value("type", "") == "Image") {
          const nlohmann::json& rgba = c.at("color");
          colours.panel = glm::vec4(vec3Of(rgba), rgba.at(3).get<float>());
        }
    }
  }
  return colours;
}

// Hue without brightness: lighting changes how bright the ground is, not what colour it is.
glm::vec3 chroma(glm::vec3 c) {
  return c / std::max(c.r + c.g + c.b, 1e-3f);
}
float hueDistance(glm::vec3 a, glm::vec3 b) {
  return glm::length(chroma(a) - chroma(b));
}

std::string recording(int battleFrame, int zoomNotches) {
  std::ostringstream out;
  out << "ironfield-input 1\nscene " << kLevel << "\nseed 7\nscreen " << kWidth << " " << kHeight
      << "\n";
  // The troop buttons appear one by one; the first troop is chosen once they are all there.
  int frame = 150;
  for (const Placing& p : kPlacements) {
    if (*p.troopButton != '\0') {
      out << frame << " move ui Canvas/Troop Panel/Troops/" << p.troopButton << "\n";
      out << frame + 2 << " button down 0\n" << frame + 3 << " button up 0\n";
      frame += 6;
    }
    out << frame << " move world " << p.x << " 0 " << p.z << "\n";
    out << frame + 2 << " button down 0\n" << frame + 3 << " button up 0\n";
    frame += 6;
  }
  // The pointer rests on a free cell: the demo character and its tile stand there.
  out << frame << " move world 20 0 4\n";
  if (battleFrame > 0) {
    out << battleFrame << " move ui Canvas/Placement Buttons/Start\n";
    out << battleFrame + 2 << " button down 0\n" << battleFrame + 3 << " button up 0\n";
    for (int i = 0; i < zoomNotches; ++i)
      out << battleFrame + 10 + 3 * i << " wheel 1\n";
  }
  return out.str();
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = pictures::freshScratchFolder("ironfield-shots-");
    colours_ = readSceneColours(kLevel);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game offscreen through `input` for `frames` frames and loads its screenshot.
  Image play(const std::string& input, int frames, const std::string& name) {
    dump_ = dir_ / (name + ".json");
    const fs::path script = dir_ / "input.txt";
    std::ofstream(script) << input;
    return pictures::playOffscreen({IRONFIELD_GAME_EXE, script, frames, dir_ / "data",
                                    dir_ / (name + ".png"), dir_ / "log.txt", dump_},
                                   name);
  }

  // What every picture of the level needs: variety, sky above the far edge, ground below, the
  // interface drawn over the scene and blended with it.
  void expectSceneAndSky(const Image& image, glm::ivec2 skyLow, glm::ivec2 skyHigh) {
    EXPECT_GT(pictures::brightnessSpread(image), 0.05f) << "the picture is (nearly) uniform";
    const glm::vec3 sky = pictures::mean(image, skyLow, skyHigh);
    const glm::vec3 ground = pictures::mean(image, {400, 560}, {640, 630});
    EXPECT_LT(hueDistance(ground, colours_.ground), 0.04f) << "ground is not the ground's colour";
    EXPECT_LT(hueDistance(sky, colours_.skyHorizon), hueDistance(sky, colours_.ground))
        << "no sky above the far edge of the ground";
    EXPECT_GT(sky.b / sky.r, ground.b / ground.r + 0.1f) << "sky and ground are not told apart";
  }
  void expectPanel(const Image& image) {
    // The troop panel's own margin, left of its buttons: its colour over the ground behind.
    const glm::vec3 margin = pictures::mean(image, {1, 100}, {5, 620});
    const glm::vec3 behind = pictures::mean(image, {400, 560}, {640, 630});
    const glm::vec3 expected = glm::mix(behind, glm::vec3(colours_.panel), colours_.panel.a);
    EXPECT_LT(glm::length(margin - expected), 0.08f)
        << "troop panel margin (" << margin.r << ", " << margin.g << ", " << margin.b
        << ") instead of (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
  }

  // Objects of the last frame whose name starts with `prefix`, from the run's scene dump.
  int objectsNamed(const std::string& prefix) const {
    std::ifstream in(dump_);
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    int count = 0;
    if (scene.is_discarded()) return count;
    for (const nlohmann::json& object : scene.value("objects", nlohmann::json::array())) {
      const std::string path = object.value("path", "");
      const std::string name = path.substr(path.rfind('/') + 1);
      if (name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
  }

  fs::path dir_;
  fs::path dump_;
  SceneColours colours_;
};

TEST_F(ScreenshotTest, PlacementShowsGridBorderArmiesDemoTileAndTroopPanel) {
  const Image image = play(recording(0, 0), 210, "desert-placement");
  ASSERT_FALSE(image.empty());
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  expectSceneAndSky(image, {760, 0}, {930, 40});
  expectPanel(image);

  // The enemy formation waits left of the grid; the placed units stand inside it.
  const pictures::Blob red = pictures::find(image, pictures::isEnemyRed, {270, 150}, {kWidth, 640});
  const pictures::Blob blue =
      pictures::find(image, pictures::isKnightBlue, {270, 150}, {kWidth, 640});
  ASSERT_GT(red.pixels, 100);
  ASSERT_GT(blue.pixels, 100);
  EXPECT_LT(red.center.x, blue.center.x);

  // The grid border: white dashes around the placed units.
  const auto white = [](glm::vec3 c) { return c.r > 0.92f && c.g > 0.92f && c.b > 0.92f; };
  const pictures::Blob border = pictures::find(image, white, {640, 250}, {1120, 520});
  EXPECT_GT(border.pixels, 300);
  EXPECT_NEAR(border.center.x, blue.center.x, 150.0f);

  // The demo character's tile: a translucent green patch on the sand, right of the placed units.
  const auto green = [](glm::vec3 c) { return c.g > c.r + 0.1f && c.g > c.b + 0.2f; };
  const pictures::Blob tile = pictures::find(image, green, {640, 250}, {1120, 520});
  EXPECT_GT(tile.pixels, 100);
  EXPECT_GT(tile.center.x, blue.center.x);
}

TEST_F(ScreenshotTest, BattleShowsBothArmiesHealthBarsAndTheBattleBar) {
  const Image image = play(recording(220, 4), 480, "desert-battle");
  ASSERT_FALSE(image.empty());
  expectSceneAndSky(image, {0, 0}, {100, 16});
  // Bowmen shoot through the fight: arrows are in this frame.
  EXPECT_GT(objectsNamed("Arrow"), 0);

  // Both armies in the middle of the field.
  const pictures::Blob red = pictures::find(image, pictures::isEnemyRed, {0, 150}, {kWidth, 640});
  const pictures::Blob blue =
      pictures::find(image, pictures::isKnightBlue, {0, 150}, {kWidth, 640});
  EXPECT_GT(red.pixels, 100);
  EXPECT_GT(blue.pixels, 100);

  // The battle bar across the top: the player's share in blue from the left, the enemy's in red.
  const pictures::Blob barBlue =
      pictures::find(image, pictures::isKnightBlue, {320, 50}, {960, 76});
  const pictures::Blob barRed = pictures::find(image, pictures::isEnemyRed, {320, 50}, {960, 76});
  ASSERT_GT(barBlue.pixels, 500);
  ASSERT_GT(barRed.pixels, 500);
  EXPECT_LT(barBlue.center.x, barRed.center.x);

  // Health bars over hurt units: their green fill near the fight.
  const auto barGreen = [](glm::vec3 c) { return c.g > 0.7f && c.r < 0.45f && c.b < 0.45f; };
  const pictures::Blob bars = pictures::find(image, barGreen, {0, 150}, {kWidth, 640});
  EXPECT_GT(bars.pixels, 10);
}

}  // namespace

// Every text of the interface against what is drawn behind it, as the game executable draws it
// --offscreen at 1280 × 720: each scene as it opens, the menu's panels, the settings pages over a
// level, the touch layout and a level's end panel. Each text that shows must reach a contrast
// ratio of 4.5 : 1 (the WCAG AA rule for normal text), but texts a dialog's shade lies over.
// With IRONFIELD_CONTRAST_TABLE set to a file, each case also appends its measurements there as
// rows of a Markdown table (| Screen | Text | Contrast | Text colour | Behind it |).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/PictureChecks.h"

namespace {

namespace fs = std::filesystem;

constexpr float kMinimumRatio = 4.5f;

/// One thing a player looks at: a scene, the buttons pressed on the way, and how long it runs.
struct ScreenState {
  std::string name;
  std::string scene;
  std::vector<std::string> clicks;  // UI paths, pressed one after the other
  int frames = 90;
  bool touch = false;
  bool placeLevelOne = false;  // place the first level's stored solution and start the battle
};

// gtest names a case by its screen.
void PrintTo(const ScreenState& state, std::ostream* out) {
  *out << state.name;
}

const std::vector<ScreenState>& states() {
  static const std::vector<ScreenState> all = {
      // name, scene, clicks, frames, touch, placeLevelOne
      {"Menu", "Menu", {}, 40},
      {"Menu: level select", "Menu", {"Canvas/Start panel/Campaign"}, 60},
      {"Menu: upgrade shop", "Menu", {"Canvas/Start panel/Upgrades"}, 150},
      {"Menu: how to play", "Menu", {"Canvas/Start panel/How to play"}, 50},
      {"Menu: daily reward", "Menu", {"Canvas/Start panel/Daily"}, 60},
      {"Menu: options", "Menu", {"Canvas/Start panel/Options"}, 60},
      {"Desert: placement", "Desert", {}, 90},
      {"Castle: placement", "Castle", {}, 90},
      {"Halloween castle: placement", "CastleHallowen", {}, 90},
      {"Sandbox", "Sandbox", {}, 90},
      {"Army editor", "CreateArmy", {}, 90},
      {"Desert: touch layout", "Desert", {}, 90, true},
      {"Desert: settings, general",
       "Desert",
       {"Settings/Settings button", "Settings/Settings menu content/Window/General button"},
       90},
      {"Desert: settings, camera",
       "Desert",
       {"Settings/Settings button", "Settings/Settings menu content/Window/Camera button"},
       90},
      {"Desert: end panel", "Desert", {}, 2000, false, true},
      {"End screen", "End screen", {}, 40},
      {"Online menu: sign in", "OnlineMenu", {}, 40},
      {"Online menu: new account", "OnlineMenu", {"Canvas/Login screen/Register"}, 60},
      {"Online menu: potion shop", "OnlineMenu", {"Canvas/Potions"}, 90},
      {"Online attack: placement", "OnlineBattle", {}, 90},
  };
  return all;
}

std::string quoted(const std::string& path) {
  return "\"" + path + "\"";
}

void click(std::ostringstream& out, int& frame, const std::string& path) {
  out << frame << " move ui " << quoted(path) << "\n"
      << frame + 1 << " button down 0\n"
      << frame + 2 << " button up 0\n";
  frame += 20;
}

// The recorded input of a state: its clicks from frame 20 on, 20 frames apart.
std::string inputOf(const ScreenState& state) {
  std::ostringstream out;
  out << "ironfield-input 1\nscene " << state.scene << "\nlevel 0\nseed 1\nscreen 1280 720\n";
  int frame = 20;
  if (state.placeLevelOne) {
    // The first level's stored winning placement (troop, cell), placed through the grid view.
    std::ifstream in("tools/content/level_solutions.json");
    const nlohmann::json solutions = nlohmann::json::parse(in);
    frame = 120;  // the troop buttons are in
    click(out, frame, "Canvas/Placement Buttons/Grid Button");
    for (const auto& unit : solutions["Level data"][0]["units"]) {
      click(out, frame, "Canvas/Troop Panel/Troops/" + std::to_string(unit[0].get<int>()));
      click(out, frame, "Canvas/Grid View/Grid Panel/" + std::to_string(unit[1].get<int>()));
    }
    click(out, frame, "Canvas/Placement Buttons/Grid Button");
    click(out, frame, "Canvas/Placement Buttons/Start");
  }
  for (const std::string& path : state.clicks)
    click(out, frame, path);
  out << state.frames << " move 2 2\n";
  return out.str();
}

std::string hex(const nlohmann::json& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x",
                static_cast<int>(c[0].get<float>() * 255 + 0.5f),
                static_cast<int>(c[1].get<float>() * 255 + 0.5f),
                static_cast<int>(c[2].get<float>() * 255 + 0.5f));
  return text;
}

class TextContrastTest : public ::testing::TestWithParam<ScreenState> {};

TEST_P(TextContrastTest, EveryTextStandsOutFromWhatIsDrawnBehindIt) {
  const ScreenState& state = GetParam();
  const fs::path dir = pictures::freshScratchFolder("ironfield-contrast-");
  const fs::path script = dir / "input.txt";
  std::ofstream(script) << inputOf(state);
  const fs::path report = dir / "contrast.json";
  pictures::GameRun run{IRONFIELD_GAME_EXE, script,           state.frames,
                        dir / "data",       dir / "shot.png", dir / "log.txt"};
  run.extraArguments = "--contrast-report '" + report.string() + "'";
  if (state.touch) run.extraArguments += " --touch";
  pictures::playOffscreen(run, "contrast");
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no contrast report";
  const nlohmann::json measured = nlohmann::json::parse(in);
  EXPECT_EQ(measured["scene"], state.scene);
  EXPECT_FALSE(measured["texts"].empty()) << "no text shows";
  std::ostringstream rows;
  for (const auto& t : measured["texts"]) {
    const float ratio = t["ratio"].get<float>();
    const bool covered = t["covered"].get<bool>();
    std::string text = t["text"].get<std::string>();
    for (char& c : text)
      if (c == '\n' || c == '|') c = ' ';
    char cell[16];
    std::snprintf(cell, sizeof cell, "%.1f", static_cast<double>(ratio));
    rows << "| " << state.name << " | " << text << " | " << cell
         << (covered                 ? " (behind a dialog)"
             : ratio < kMinimumRatio ? " (too low)"
                                     : "")
         << " | " << hex(t["color"]) << " | " << hex(t["background"]) << " |\n";
    if (covered) continue;  // under a dialog's shade: not to be read until it closes
    EXPECT_GE(ratio, kMinimumRatio)
        << "\"" << text << "\": " << hex(t["color"]) << " on " << hex(t["background"]);
  }
  if (const char* path = std::getenv("IRONFIELD_CONTRAST_TABLE"))
    std::ofstream(path, std::ios::app) << rows.str();
  fs::remove_all(dir);
}

std::string caseName(const ::testing::TestParamInfo<ScreenState>& info) {
  std::string name;
  for (const char c : info.param.name)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, TextContrastTest, ::testing::ValuesIn(states()), caseName);

}  // namespace

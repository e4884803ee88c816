// The upgrade shop as the game executable draws it --offscreen at 1280 × 720, driven by recorded
// input: the chosen troop's 3D preview in its panel, and the level-up effect on it after a buy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/data/StoreKeys.h"
#include "platform/store/PrefsStore.h"
#include "tests/app/PictureChecks.h"

namespace {

namespace fs = std::filesystem;
using pictures::Image;

// The inside of the shop's preview panel, in pixels (top row first).
constexpr glm::ivec2 kPreviewLow{555, 140};
constexpr glm::ivec2 kPreviewHigh{805, 580};

// The level-up burst's gold, lit or faded over the panel: clearly warm, not skin or wood.
bool isEffectGold(glm::vec3 c) {
  return c.r > 0.6f && c.g > 0.45f * c.r && c.g < 0.92f * c.r && c.b < 0.45f * c.g;
}

class MenuScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = pictures::freshScratchFolder("ironfield-menu-"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Stores `gems` in the progress the game will open.
  void storeGems(int gems) {
    platform::PrefsStore::resetInstance();
    platform::PrefsStore::setInstancePath(dir_ / "data" / "prefs.sqlite");
    platform::PrefsStore::instance().setInt(game::StoreKeys::kPlayerGems, gems);
    platform::PrefsStore::resetInstance();
  }

  // Runs the game offscreen through `input` for `frames` frames and loads its screenshot.
  Image play(const std::string& input, int frames, const std::string& name) {
    const fs::path script = dir_ / "input.txt";
    std::ofstream(script) << input;
    const fs::path data = dir_ / name;
    fs::copy(dir_ / "data", data, fs::copy_options::recursive);
    return pictures::playOffscreen(
        {IRONFIELD_GAME_EXE, script, frames, data, dir_ / (name + ".png"), dir_ / "log.txt"}, name);
  }

  fs::path dir_;
};

TEST_F(MenuScreenshotTest, ShopPreviewShowsTheChosenTroopAndTheLevelUpEffectOnIt) {
  storeGems(100);
  // The shop, then the Bowman once every button is in (12 × 0.1 s), then one level of it.
  const std::string input =
      "ironfield-input 1\nscene Menu\nseed 3\nscreen 1280 720\n"
      "20 move ui \"Canvas/Start panel/Upgrades\"\n21 button down 0\n22 button up 0\n"
      "120 move ui \"Canvas/Upgrade shop/Troops/3\"\n121 button down 0\n122 button up 0\n"
      "180 move ui \"Canvas/Upgrade shop/Stats/Buy\"\n181 button down 0\n182 button up 0\n";

  const Image before = play(input, 178, "shop-before-buy");
  const Image after = play(input, 196, "shop-after-buy");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  // The troop stands in its panel (its blue coat), before and after.
  for (const Image* picture : {&before, &after}) {
    EXPECT_GT(pictures::find(*picture, pictures::isKnightBlue, kPreviewLow, kPreviewHigh).pixels,
              2000)
        << "no troop in the preview panel";
  }
  // The burst of gold rises around it only after the buy.
  const pictures::Blob goldBefore = pictures::find(before, isEffectGold, kPreviewLow, kPreviewHigh);
  const pictures::Blob goldAfter = pictures::find(after, isEffectGold, kPreviewLow, kPreviewHigh);
  EXPECT_LT(goldBefore.pixels, 50) << "gold in the preview before any buy";
  ASSERT_GT(goldAfter.pixels, 300) << "no level-up effect in the preview";
  // Around the troop: near the middle of the panel across, in its lower two thirds.
  EXPECT_NEAR(goldAfter.center.x, (kPreviewLow.x + kPreviewHigh.x) / 2.0f, 60.0f);
  EXPECT_GT(goldAfter.center.y, kPreviewLow.y + (kPreviewHigh.y - kPreviewLow.y) / 3.0f);
}

}  // namespace

// Behind the start panel a small battle goes on: figures of both sides right of the buttons, and
// the picture there changes as they strike and the camera drifts.
TEST_F(MenuScreenshotTest, TheMenuBackgroundIsALiveBattleOfBothSides) {
  const std::string input = "ironfield-input 1\nscene Menu\nseed 3\nscreen 1280 720\n";
  const Image early = play(input, 60, "menu-diorama-early");
  const Image later = play(input, 640, "menu-diorama-later");
  ASSERT_FALSE(early.empty());
  ASSERT_FALSE(later.empty());
  // Right of the start panel (it ends at x 810), below the gem counter.
  const glm::ivec2 low{820, 120};
  const glm::ivec2 high{1280, 560};
  for (const Image* picture : {&early, &later}) {
    EXPECT_GT(pictures::find(*picture, pictures::isKnightBlue, low, high).pixels, 300)
        << "no knights in the background";
    EXPECT_GT(pictures::find(*picture, pictures::isEnemyRed, low, high).pixels, 300)
        << "no enemies in the background";
  }
  int changed = 0;
  for (int y = low.y; y < high.y; ++y) {
    for (int x = low.x; x < high.x; ++x) {
      const glm::vec3 d = pictures::rgb(early, x, y) - pictures::rgb(later, x, y);
      if (glm::dot(d, d) > 0.01f) ++changed;
    }
  }
  EXPECT_GT(changed, 5000) << "the background stands still";
}

// A house ad as the player meets it in the menu, through the game executable --offscreen: the
// reward button opens a full-screen panel that hides the menu and swallows its clicks; once the
// countdown has ended Escape closes it, the reward is paid and the menu answers clicks again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/services/HouseAdService.h"
#include "tests/app/PictureChecks.h"

namespace {

namespace fs = std::filesystem;
using pictures::Image;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The menu checks for a loaded reward ad 1.5 s after it starts (frame 90); the ad is loaded by
// then. Its reward button is clicked at frame 100, Campaign under the ad at frame 110.
const std::string kInput =
    "ironfield-input 1\nscene Menu\nseed 5\nscreen 1280 720\n"
    "100 move ui Canvas/Header/Reward\n102 button down 0\n103 button up 0\n"
    "110 move ui \"Canvas/Start panel/Campaign\"\n112 button down 0\n113 button up 0\n"
    // The 1 s countdown has ended by frame 165: Escape, then Campaign once more.
    "180 key down escape\n181 key up escape\n"
    "190 move ui \"Canvas/Start panel/Campaign\"\n192 button down 0\n193 button up 0\n";

class AdPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = pictures::freshScratchFolder("ironfield-ad-");
    setenv("IRONFIELD_ADS", "load-delay=0.1,duration=1", 1);
  }
  void TearDown() override {
    unsetenv("IRONFIELD_ADS");
    fs::remove_all(dir_);
  }

  Image play(int frames, const std::string& name) {
    const fs::path script = dir_ / "input.txt";
    std::ofstream(script) << kInput;
    dump_ = dir_ / (name + ".json");
    return pictures::playOffscreen({IRONFIELD_GAME_EXE, script, frames, dir_ / "data",
                                    dir_ / (name + ".png"), dir_ / "log.txt", dump_},
                                   name);
  }
  // The object at `path` in the last frame's scene dump.
  nlohmann::json object(const std::string& path) const {
    std::ifstream in(dump_);
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (!scene.is_discarded())
      for (const nlohmann::json& o : scene.value("objects", nlohmann::json::array()))
        if (o.value("path", "") == path) return o;
    ADD_FAILURE() << "no " << path << " in the scene dump";
    return {};
  }
  bool levelSelectShown() const { return object("Canvas/Level select").value("active", false); }
  std::string gemCount() const {
    for (const nlohmann::json& c :
         object("Canvas/Header/Gems/Count").value("components", nlohmann::json::array()))
      if (c.value("type", "") == "Text") return c.value("text", "");
    return "";
  }

  fs::path dir_;
  fs::path dump_;
};

TEST_F(AdPanelTest, TheRewardAdCoversTheMenuTakesItsClicksAndClosesWithEscapeAfterItsCountdown) {
  const platform::AdPanelLayout layout = platform::AdPanelLayout::of(kWidth, kHeight);
  const auto inside = [](const platform::AdPanelLayout::Box& box, float shrink) {
    return std::pair{glm::ivec2(box.x + shrink, box.y + shrink),
                     glm::ivec2(box.x + box.width - shrink, box.y + box.height - shrink)};
  };

  // During the countdown: the panel over everything, its close button still grey.
  const Image during = play(140, "ad-during");
  ASSERT_FALSE(during.empty());
  const auto [cardLow, cardHigh] = inside(layout.card, 4);
  const glm::vec3 card = pictures::mean(during, cardLow, cardHigh);
  for (const auto& [low, high] :
       {std::pair{glm::ivec2(0, 0), glm::ivec2(kWidth / 5, kHeight)},
        std::pair{glm::ivec2(0, kHeight - 60), glm::ivec2(kWidth, kHeight)}}) {
    const glm::vec3 backdrop = pictures::mean(during, low, high);
    EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 0.5f) << "the menu shows around the ad";
    EXPECT_GT(glm::length(card - backdrop), 0.2f) << "no ad card on the backdrop";
  }
  EXPECT_GT(card.b, card.r + 0.1f) << "the ad card is not its blue";
  const auto [buttonLow, buttonHigh] = inside(layout.closeButton, 2);
  const pictures::Blob grey = pictures::find(
      during, [](glm::vec3 c) { return c.r > 0.15f && glm::abs(c.r - c.b) < 0.08f && c.r < 0.5f; },
      buttonLow, buttonHigh);
  EXPECT_GT(grey.pixels, (buttonHigh.x - buttonLow.x) * (buttonHigh.y - buttonLow.y) / 3)
      << "the close button is not waiting for the countdown";
  EXPECT_FALSE(levelSelectShown()) << "the click on Campaign went through the ad";
  EXPECT_EQ(gemCount(), "0");

  // After Escape: the reward paid, the menu back and answering clicks.
  const Image after = play(240, "ad-after");
  ASSERT_FALSE(after.empty());
  const glm::vec3 left = pictures::mean(after, {0, 0}, {kWidth / 5, kHeight});
  EXPECT_GT(glm::length(left - pictures::mean(during, {0, 0}, {kWidth / 5, kHeight})), 0.05f)
      << "the panel is still drawn after it closed";
  EXPECT_TRUE(levelSelectShown()) << "the menu does not answer once the ad is gone";
  EXPECT_EQ(gemCount(), "300");
}

}  // namespace

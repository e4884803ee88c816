// The menu's reward buttons played through the input feed: sharing for gems, the rating reward
// paid once, the daily reward panel and its stored total.

#include <filesystem>
#include <fstream>

#include "game/rewards/DailyRewardsPanel.h"
#include "platform/core/Log.h"
#include "platform/services/Clipboard.h"
#include "platform/services/DailyRewardsService.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/RatePopup.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/UrlOpener.h"
#include "tests/game/menu/MenuFixture.h"
#include "tests/platform/services/RecordedBrowser.h"

using namespace menu_test;
namespace keys = game::StoreKeys;

namespace {

const std::string kStart = "Canvas/Start panel/";
const std::string kDaily = "Canvas/DailyRewards/Window/";

class MenuRewardsTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    MainThreadQueue::instance().clear();
    ServiceDialogs::instance().clear();
    Clipboard::reset();
    ShareSheet::install(nullptr);
    // A popup that never asks by itself, so only the rate button opens it.
    RatePopupConfig rate;
    rate.launchesUntilPrompt = 1000;
    RatePopup::install(std::make_unique<LocalRatePopup>(rate));
    useDailyTable(Resources::instance().root() / "data" / "DailyRewards.rewards.json");
  }
  void TearDown() override {
    scene.reset();
    DailyRewardsService::install(nullptr);
    RatePopup::install(nullptr);
    ShareSheet::install(nullptr);
    Clipboard::reset();
    ServiceDialogs::instance().clear();
    MainThreadQueue::instance().clear();
    MenuFixture::TearDown();
  }
  void useDailyTable(const std::filesystem::path& table) {
    auto service = std::make_unique<DailyRewardsService>(table);
    service->today = [this] { return today; };
    daily = service.get();
    DailyRewardsService::install(std::move(service));
  }
  /// A frame, then the services' results, as the game runs them.
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      frame();
      MainThreadQueue::instance().drain();
    }
  }
  int gems() { return prefs().getInt(keys::kPlayerGems); }
  bool dialogShown() { return scene->findByPath("Dialogs/ServiceDialog") != nullptr; }
  void clickDialogButton(const std::string& caption) {
    click("Dialogs/ServiceDialog/Window/Buttons/" + caption);
    step(2);
  }

  services_test::RecordedBrowser browser;
  std::vector<std::string>& opened = browser.opened;
  DailyRewardsService* daily = nullptr;
  std::int64_t today = 20000;
};

TEST_F(MenuRewardsTest, ThreeSharesPayFifteenGemsEachWhateverTheirResult) {
  loadMenu();
  // Copied, opened in the browser, closed unshared: every share that reports back pays.
  for (const char* answer : {"Copy link", "Open in browser", "Close"}) {
    click(kStart + "Share");
    step();
    ASSERT_TRUE(dialogShown()) << answer;
    EXPECT_EQ(textOf("Dialogs/ServiceDialog/Window/Title"), "Awesome Game!");
    clickDialogButton(answer);
    EXPECT_FALSE(dialogShown()) << answer;
  }
  EXPECT_EQ(gems(), 45);
  EXPECT_EQ(Clipboard::lastText(), "Play now! https://ironfield.example.org/");
  EXPECT_EQ(opened, std::vector<std::string>{"https://ironfield.example.org/"});
  EXPECT_EQ(game::CrossSceneInformation::shared, 3);
  // A fourth press (the button not hidden yet) counts but shares nothing.
  click(kStart + "Share");
  step();
  EXPECT_FALSE(dialogShown());
  EXPECT_EQ(game::CrossSceneInformation::shared, 4);
  EXPECT_EQ(gems(), 45);
  // The button's check, first 4.5 s after it was made, hides it.
  wait(4.6f);
  EXPECT_FALSE(object(kStart + "Share").activeSelf());
}

TEST_F(MenuRewardsTest, AShareReportedAfterTheMenuClosedStillPays) {
  loadMenu();
  click(kStart + "Share");
  step();
  const int dialog = ServiceDialogs::instance().topId();
  scene.reset();  // the player left the menu; the sheet is still open
  ServiceDialogs::instance().answer(dialog, DesktopShareSheet::kClose);
  MainThreadQueue::instance().drain();
  EXPECT_EQ(gems(), 15);
}

TEST_F(MenuRewardsTest, TheRatingRewardIsPaidOnceAcrossRestarts) {
  loadMenu();
  click(kStart + "Rate");
  step();
  EXPECT_EQ(gems(), 250) << "paid when the popup opens";
  EXPECT_EQ(prefs().getInt(keys::kPlayerRewardReview), 1);
  ASSERT_TRUE(dialogShown());
  EXPECT_EQ(textOf("Dialogs/ServiceDialog/Window/Title"), "Enjoying Ironfield?");
  feed.tapKey(KeyCode::Escape);  // closed without rating
  step();
  EXPECT_FALSE(dialogShown());
  // Pressed again before the button's check hides it: nothing changes.
  click(kStart + "Rate");
  step();
  EXPECT_FALSE(dialogShown());
  EXPECT_EQ(gems(), 250);
  EXPECT_TRUE(object(kStart + "Rate").activeSelf());
  wait(3.0f);
  EXPECT_FALSE(object(kStart + "Rate").activeSelf()) << "hidden by the check 3 s after start";

  // A new run of the game on the same progress: the button hides as it is made, and the menu's
  // call pays nothing even if it comes.
  game::CrossSceneInformation::reset();
  loadMenu();
  EXPECT_FALSE(object(kStart + "Rate").activeSelf());
  EXPECT_TRUE(game::CrossSceneInformation::rated);
  menu().ForceShowPopup();
  step();
  EXPECT_FALSE(dialogShown());
  EXPECT_EQ(gems(), 250);
}

TEST_F(MenuRewardsTest, RateNowOpensTheStorePage) {
  loadMenu();
  click(kStart + "Rate");
  step();
  clickDialogButton("Rate now");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(gems(), 250);
}

TEST_F(MenuRewardsTest, ADailyClaimPaysShowsAndCountsTheDaysReward) {
  loadMenu();
  LogCapture log;
  click(kStart + "Daily");
  step();
  ASSERT_TRUE(object("Canvas/DailyRewards").activeSelf());
  EXPECT_EQ(textOf(kDaily + "Status"), "Day 1 is ready!");
  click(kDaily + "Claim");
  step();
  ASSERT_TRUE(object(kDaily + "Reward box").activeSelf());
  EXPECT_EQ(textOf(kDaily + "Reward box/Text"), "You got 50 Gems!");
  EXPECT_NE(object(kDaily + "Reward box/Picture").getComponent<ui::Image>()->sprite, nullptr);
  EXPECT_EQ(gems(), 50);
  EXPECT_EQ(prefs().getInt(keys::kMyRewardKey), 50);
  EXPECT_TRUE(log.contains("Gems"));
  EXPECT_TRUE(log.contains("50"));
  click(kDaily + "Reward box/OK");
  step();
  EXPECT_FALSE(object(kDaily + "Reward box").activeSelf());

  // A second claim the same day: the button is off, and a press pays nothing.
  EXPECT_EQ(textOf(kDaily + "Status"), "Come back tomorrow for day 2!");
  EXPECT_FALSE(object(kDaily + "Claim").getComponent<ui::Button>()->interactable);
  click(kDaily + "Claim");
  step();
  EXPECT_EQ(gems(), 50);
  EXPECT_EQ(prefs().getInt(keys::kMyRewardKey), 50);

  // The next day: three health potions.
  ++today;
  click(kDaily + "Close");
  click(kStart + "Daily");
  step();
  click(kDaily + "Claim");
  step();
  EXPECT_EQ(textOf(kDaily + "Reward box/Text"), "You got 3 Health Potion!");
  EXPECT_EQ(prefs().getInt(keys::kDefPotions), 3);
  EXPECT_EQ(gems(), 50);
  EXPECT_EQ(prefs().getInt(keys::kMyRewardKey), 53);
  // The panel closes with its close box.
  click(kDaily + "Reward box/OK");
  click(kDaily + "Close");
  EXPECT_FALSE(object("Canvas/DailyRewards").activeSelf());
}

TEST_F(MenuRewardsTest, OnlyTheThreeUnitNamesPayButEveryClaimCounts) {
  struct Case {
    const char* unit;
    int count;
    std::string_view key;  // "" pays nothing
    const char* shown;
  };
  // unit             count  key paid          text in the reward box
  const Case cases[] = {
      {"Gems", 50, keys::kPlayerGems, "You got 50 Gems!"},
      {"Attack Potion", 2, keys::kAtkPotions, "You got 2 Attack Potion!"},
      {"Health Potion", 3, keys::kDefPotions, "You got 3 Health Potion!"},
      {"gems", 40, "", "You got 40 gems!"},
      {"Gold", 10, "", "You got 10 Gold!"},
      {"Mystery Chest", 0, "", "You got Mystery Chest!"},
  };
  const std::filesystem::path table =
      std::filesystem::path(::testing::TempDir()) / ("daily-" + std::to_string(getpid()) + ".json");
  for (const Case& c : cases) {
    prefs().deleteAll();
    std::ofstream(table) << nlohmann::json{{"days", {{{"unit", c.unit}, {"count", c.count}}}}};
    useDailyTable(table);
    loadMenu();
    click(kStart + "Daily");
    step();
    click(kDaily + "Claim");
    step();
    EXPECT_EQ(textOf(kDaily + "Reward box/Text"), c.shown) << c.unit;
    for (std::string_view key : {keys::kPlayerGems, keys::kAtkPotions, keys::kDefPotions})
      EXPECT_EQ(prefs().getInt(key), key == c.key ? c.count : 0) << c.unit << " " << key;
    EXPECT_EQ(prefs().getInt(keys::kMyRewardKey), c.count) << c.unit;
  }
  std::filesystem::remove(table);
}

TEST_F(MenuRewardsTest, AMissedDayStartsTheStreakAgainOnThePanel) {
  loadMenu();
  click(kStart + "Daily");
  step();
  click(kDaily + "Claim");
  click(kDaily + "Reward box/OK");
  ++today;
  click(kDaily + "Close");
  click(kStart + "Daily");
  click(kDaily + "Claim");
  click(kDaily + "Reward box/OK");
  today += 2;
  click(kDaily + "Close");
  click(kStart + "Daily");
  step();
  EXPECT_EQ(textOf(kDaily + "Status"), "Day 1 is ready!");
  // No day shows as taken once the streak is broken.
  step();
  EXPECT_FALSE(object(kDaily + "Days/Day 1/Taken").activeSelf());
}

}  // namespace

// The rate popup: when it asks by itself, showing at once, and what each answer keeps.

#include <gtest/gtest.h>

#include "platform/services/RatePopup.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/services/UrlOpener.h"
#include "platform/store/PrefsStore.h"
#include "tests/platform/services/RecordedBrowser.h"

namespace platform {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kStart = 1'800'000'000;

class RatePopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(std::string(PrefsStore::kInMemory));
    ServiceDialogs::instance().clear();
  }
  void TearDown() override {
    ServiceDialogs::instance().clear();
    PrefsStore::resetInstance();
  }
  // One launch of the game at `now`: a new popup asked whether it is due.
  bool launch(std::int64_t now) {
    ServiceDialogs::instance().clear();
    RatePopupConfig config;
    config.now = [now] { return now; };
    config.storePage = "https://ironfield.example.org/rate";
    popup = std::make_unique<LocalRatePopup>(config);
    popup->showIfDue();
    return popup->dialog() != 0;
  }
  void answer(int button) { ServiceDialogs::instance().answer(popup->dialog(), button); }
  PrefsStore& prefs() { return PrefsStore::instance(); }

  std::unique_ptr<LocalRatePopup> popup;
  services_test::RecordedBrowser browser;
  std::vector<std::string>& opened = browser.opened;
};

TEST_F(RatePopupTest, AsksOnlyAfterEnoughDaysAndLaunches) {
  // The first four launches within the first days never ask.
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(launch(kStart + i * kDay / 2)) << "launch " << i + 1;
  EXPECT_FALSE(launch(kStart + 2 * kDay)) << "five launches, but only two days";
  EXPECT_TRUE(launch(kStart + 3 * kDay)) << "six launches over three days";
  EXPECT_EQ(prefs().getInt(LocalRatePopup::kNrOfSessions), 6);
  EXPECT_EQ(prefs().getInt(LocalRatePopup::kTimeSinceStart), kStart);
}

TEST_F(RatePopupTest, EachAnswerDecidesWhetherItAsksAgain) {
  struct Case {
    const char* what;
    int answer;
    bool asksTheNextDay, asksThreeDaysLater;
    bool opensStorePage;
  };
  // answer                          next day  3 days later  store page
  const Case cases[] = {
      {"Rate now", LocalRatePopup::kRate, false, false, true},
      {"No thanks", LocalRatePopup::kNever, false, false, false},
      {"Later", LocalRatePopup::kLater, false, true, false},
      {"closed (Escape)", 99, false, true, false},
  };
  for (const Case& c : cases) {
    prefs().deleteAll();
    opened.clear();
    for (int i = 0; i < 5; ++i)
      launch(kStart);
    ASSERT_TRUE(launch(kStart + 10 * kDay)) << c.what;
    answer(c.answer);
    EXPECT_EQ(ServiceDialogs::instance().topId(), 0) << c.what;
    EXPECT_EQ(launch(kStart + 11 * kDay), c.asksTheNextDay) << c.what;
    EXPECT_EQ(launch(kStart + 13 * kDay), c.asksThreeDaysLater) << c.what;
    EXPECT_EQ(opened.size(), c.opensStorePage ? 1u : 0u) << c.what;
  }
  EXPECT_EQ(opened, std::vector<std::string>{});
}

TEST_F(RatePopupTest, ShowNowAsksAtOnceWhateverTheConditions) {
  EXPECT_FALSE(launch(kStart));
  popup->showNow();
  const ServiceDialog* dialog = ServiceDialogs::instance().find(popup->dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Rate now", "Later", "No thanks"}));
  popup->showNow();
  EXPECT_EQ(ServiceDialogs::instance().topId(), popup->dialog()) << "one popup at a time";
  answer(LocalRatePopup::kRate);
  EXPECT_EQ(opened, std::vector<std::string>{"https://ironfield.example.org/rate"});
}

}  // namespace
}  // namespace platform

// Daily rewards: the table file, one claim per local calendar day, the streak and what breaks it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/services/DailyRewardsService.h"
#include "platform/store/PrefsStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DailyRewardsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(std::string(PrefsStore::kInMemory));
    file_ = fs::path(::testing::TempDir()) / ("daily-" + std::to_string(getpid()) + ".json");
    write(R"({"days": [{"unit": "Gems", "count": 50, "picture": "Gem"},
                        {"unit": "Health Potion", "count": 3},
                        {"unit": "Attack Potion", "count": 3}]})");
  }
  void TearDown() override {
    PrefsStore::resetInstance();
    fs::remove(file_);
  }
  void write(const std::string& text) { std::ofstream(file_) << text; }
  // A service whose clock reads `day` (days since 1970).
  DailyRewardsService service() {
    DailyRewardsService s(file_);
    s.today = [this] { return day_; };
    return s;
  }

  fs::path file_;
  std::int64_t day_ = 20000;
};

TEST_F(DailyRewardsServiceTest, ReadsTheTableDayByDay) {
  DailyRewardsService s = service();
  ASSERT_EQ(s.rewards().size(), 3u);
  EXPECT_EQ(s.rewardOf(1).unit, "Gems");
  EXPECT_EQ(s.rewardOf(1).count, 50);
  EXPECT_EQ(s.rewardOf(1).picture, "Gem");
  EXPECT_EQ(s.rewardOf(2).unit, "Health Potion");
  EXPECT_EQ(s.rewardOf(4).unit, "") << "a day beyond the table pays nothing";
  std::string error;
  write(R"({"days": [{"unit": "Gems", "count": -5}]})");
  EXPECT_FALSE(DailyRewardsService::loadTable(file_, &error));
  EXPECT_NE(error.find("days[0].count"), std::string::npos) << error;
  write("{}");
  EXPECT_FALSE(DailyRewardsService::loadTable(file_, &error));
  EXPECT_EQ(service().claimableDay(), 0) << "no table, nothing to claim";
}

TEST_F(DailyRewardsServiceTest, OneClaimADayAndAStreakThatAMissedDayBreaks) {
  struct Step {
    int advanceDays;  // the clock moves on this many days first
    int claimed;      // the day claimed, 0 when the claim is refused
  };
  // advance  claimed
  const Step steps[] = {
      {0, 1},   // the first claim ever is day 1
      {0, 0},   // a second claim the same day is refused
      {1, 2},   // the next day continues the streak
      {1, 3},   //
      {1, 1},   // after the last day the streak starts again
      {2, 1},   // a missed day breaks the streak
      {1, 2},   //
      {-3, 0},  // a clock set back before the last claim gives nothing
      {4, 3},   // the day after the last claim again
      {5, 1},   // days missed
  };
  DailyRewardsService s = service();
  std::vector<int> raised;
  const int id = s.subscribeClaimPrize([&](int day) { raised.push_back(day); });
  std::vector<int> expectedRaised;
  for (const Step& step : steps) {
    day_ += step.advanceDays;
    EXPECT_EQ(s.claimableDay(), step.claimed) << "on day " << day_;
    EXPECT_EQ(s.claim(), step.claimed != 0) << "on day " << day_;
    if (step.claimed) expectedRaised.push_back(step.claimed);
    EXPECT_EQ(s.claimableDay(), 0) << "taken on day " << day_;
  }
  EXPECT_EQ(raised, expectedRaised);
  // The state is in the store: another service (the next run) sees today as taken.
  EXPECT_EQ(service().claimableDay(), 0);
  s.unsubscribeClaimPrize(id);
  ++day_;
  s.claim();
  EXPECT_EQ(raised, expectedRaised) << "no handler after unsubscribing";
}

TEST_F(DailyRewardsServiceTest, TheDebugOffsetMovesTheClock) {
  DailyRewardsService s = service();
  ASSERT_TRUE(s.claim());
  PrefsStore::instance().setInt(DailyRewardsService::kDebugTime, 1);
  EXPECT_EQ(s.claimableDay(), 2);
}

TEST(DailyRewardsDay, IsThePlayersLocalCalendarDay) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    std::int64_t seconds;  // UTC
    std::int64_t day;      // local day since 1970-01-01
  };
  // 2026-03-01 03:00 UTC is day 20513 in UTC and at UTC+1, still 2026-02-28 (20512) at UTC-5.
  // Zones written as POSIX rules, so no time zone files are needed.
  const Case cases[] = {{"UTC0", 1772334000, 20513},
                        {"CET-1", 1772334000, 20513},
                        {"EST5", 1772334000, 20512},
                        {"EST5", 1772334000 + 2 * 3600, 20513}};
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(DailyRewardsService::localDayOf(c.seconds), c.day) << c.zone;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace platform

#pragma once
// Daily rewards: a table of rewards by day from a data file, one claim per local calendar day, a
// streak that moves on by one day for each day in a row and starts again at day 1 when a day is
// missed (and after the last day), and a claim-prize event. Its state lives in keys of its own in
// the key-value store; the clock can be set in tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Subscribers.h"

namespace platform {

/// The reward of one day.
struct DailyReward {
  int day = 0;       ///< 1 for the first day of a streak
  std::string unit;  ///< "Gems", "Attack Potion", …
  int count = 0;
  std::string picture;  ///< sprite name
};

/// The daily-rewards component.
class DailyRewardsService {
 public:
  using ClaimHandler = std::function<void(int day)>;

  /// Reads the reward table; on a missing or broken file logs it and offers no rewards.
  explicit DailyRewardsService(std::filesystem::path table);

  /// The process-wide service, its table from assets/data/DailyRewards.rewards.json.
  static DailyRewardsService& instance();
  /// Replaces the process-wide service (tests); nullptr builds the default again at next use.
  static void install(std::unique_ptr<DailyRewardsService> service);

  /// Reads a table; nullopt (and `error` set) when the file is missing or malformed.
  static std::optional<std::vector<DailyReward>> loadTable(const std::filesystem::path& file,
                                                           std::string* error = nullptr);

  /// Every day of the table, in order.
  const std::vector<DailyReward>& rewards() const { return table_; }
  /// The reward record of `day` (an empty record for a day the table lacks).
  DailyReward rewardOf(int day) const;

  /// The day the player may claim today, or 0 when today's reward is taken.
  int claimableDay() const;
  /// The day of the streak claimed last, 0 when none.
  int lastClaimedDay() const;
  /// Claims today's reward: stores the claim, then raises the claim-prize event with its day.
  /// False (and nothing raised) when there is nothing to claim today.
  bool claim();

  /// Subscribes to the claim-prize event; returns an id for unsubscribe.
  int subscribeClaimPrize(ClaimHandler handler);
  void unsubscribeClaimPrize(int id);

  /// The player's local calendar day now, as days since 1970-01-01 (settable in tests).
  std::function<std::int64_t()> today;

  /// Its keys in the store.
  static constexpr const char* kLastReward = "LastReward";          ///< streak day claimed last
  static constexpr const char* kLastRewardTime = "LastRewardTime";  ///< local day of that claim
  static constexpr const char* kDebugTime = "DebugTime";  ///< days added to the clock (testing)

  /// The local calendar day of a moment, as days since 1970-01-01.
  static std::int64_t localDayOf(std::int64_t secondsSince1970);

 private:
  std::int64_t day() const;

  std::vector<DailyReward> table_;
  Subscribers<int> handlers_;
};

}  // namespace platform

#include "platform/services/DailyRewardsService.h"

#include <chrono>
#include <ctime>
#include <memory>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/assets/Resources.h"
#include "platform/services/ServiceSettings.h"
#include "platform/store/PrefsStore.h"

namespace platform {

namespace {

std::unique_ptr<DailyRewardsService>& slot() {
  static std::unique_ptr<DailyRewardsService> service;
  return service;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::int64_t DailyRewardsService::localDayOf(std::int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  localtime_r(&t, &local);
  return daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
}

DailyRewardsService::DailyRewardsService(std::filesystem::path table) {
  today = [] {
    return localDayOf(std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count());
  };
  std::string error;
  if (auto loaded = loadTable(table, &error)) {
    table_ = std::move(*loaded);
  } else {
    spdlog::error("No daily rewards: {}", error);
  }
}

DailyRewardsService& DailyRewardsService::instance() {
  if (!slot())
    slot() = std::make_unique<DailyRewardsService>(Resources::instance().root() / "data" /
                                                   "DailyRewards.rewards.json");
  return *slot();
}

void DailyRewardsService::install(std::unique_ptr<DailyRewardsService> service) {
  slot() = std::move(service);
}

std::optional<std::vector<DailyReward>> DailyRewardsService::loadTable(
    const std::filesystem::path& file, std::string* error) {
  auto failed = [&](const std::string& why) -> std::optional<std::vector<DailyReward>> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::optional<nlohmann::json> read = readDataFile(file, error);
  if (!read) return std::nullopt;
  const nlohmann::json& document = *read;
  if (!document.is_object() || !document.contains("days") || !document["days"].is_array() ||
      document["days"].empty())
    return failed("no \"days\" list");
  std::vector<DailyReward> table;
  for (const nlohmann::json& item : document["days"]) {
    const std::string where = "days[" + std::to_string(table.size()) + "]";
    if (!item.is_object() || !item.contains("unit") || !item["unit"].is_string())
      return failed(where + ".unit: every day names the unit it pays");
    if (!item.contains("count") || !item["count"].is_number_integer() ||
        item["count"].get<int>() < 0)
      return failed(where + ".count: a whole number, 0 or more");
    DailyReward reward;
    reward.day = static_cast<int>(table.size()) + 1;
    reward.unit = item["unit"];
    reward.count = item["count"];
    reward.picture = item.value("picture", "");
    table.push_back(std::move(reward));
  }
  return table;
}

DailyReward DailyRewardsService::rewardOf(int day) const {
  if (day < 1 || day > static_cast<int>(table_.size())) return DailyReward{day, "", 0, ""};
  return table_[static_cast<size_t>(day - 1)];
}

std::int64_t DailyRewardsService::day() const {
  return today() + PrefsStore::instance().getInt(kDebugTime);
}

int DailyRewardsService::lastClaimedDay() const {
  return PrefsStore::instance().getInt(kLastReward);
}

int DailyRewardsService::claimableDay() const {
  if (table_.empty()) return 0;
  const PrefsStore& store = PrefsStore::instance();
  if (!store.hasKey(kLastRewardTime)) return 1;
  const std::int64_t since = day() - store.getInt(kLastRewardTime);
  // Taken today, or the clock stands before the last claim: nothing until a later day.
  if (since <= 0) return 0;
  if (since > 1) return 1;  // a day was missed: the streak starts again
  const int last = store.getInt(kLastReward);
  return last >= static_cast<int>(table_.size()) || last < 1 ? 1 : last + 1;
}

bool DailyRewardsService::claim() {
  const int claimed = claimableDay();
  if (claimed == 0) return false;
  PrefsStore& store = PrefsStore::instance();
  // Stored before anyone is paid: a second claim the same day finds it taken.
  store.setInt(kLastRewardTime, static_cast<std::int32_t>(day()));
  store.setInt(kLastReward, claimed);
  handlers_.raise(claimed);
  return true;
}

int DailyRewardsService::subscribeClaimPrize(ClaimHandler handler) {
  return handlers_.add(std::move(handler));
}

void DailyRewardsService::unsubscribeClaimPrize(int id) {
  handlers_.remove(id);
}

}  // namespace platform

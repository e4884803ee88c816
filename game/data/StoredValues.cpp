#include "game/data/StoredValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "game/data/StoreKeys.h"
#include "platform/store/PrefsStore.h"

namespace game {

namespace {

namespace keys = StoreKeys;

constexpr int kIntMax = std::numeric_limits<int>::max();

// Header row: key, lowest, highest.
constexpr std::array<std::pair<std::string_view, StoredRange<int>>, 22> kIntRanges = {{
    {keys::kPlayerGems, {0, kIntMax}},     {keys::kLevel, {0, kMaxProgressLevel}},
    {keys::kKilledByEnemy, {0, kIntMax}},  {keys::kKilledByKnight, {0, kIntMax}},
    {keys::kPlayerRewardReview, {0, 1}},   {keys::kMyRewardKey, {0, kIntMax}},
    {keys::kAtkPotions, {0, kIntMax}},     {keys::kDefPotions, {0, kIntMax}},
    {keys::kDefenses, {0, kIntMax}},       {keys::kAttacks, {0, kIntMax}},
    {keys::kArmyLevel, {0, kIntMax}},      {keys::kArmyAttack, {0, kIntMax}},
    {keys::kArmyHealth, {0, kIntMax}},     {keys::kQualityLevel, {0, 5}},
    {keys::kAntiAliasing, {0, 8}},         {keys::kVsync, {0, 4}},
    {keys::kTextureQuality, {0, 3}},       {keys::kBlendWeights, {0, 2}},
    {keys::kAnisotropicFiltering, {0, 2}}, {keys::kShadowDistance, {0, 10000}},
    {keys::kShadowCascades, {0, 2}},       {keys::kShadowProjection, {0, 1}},
}};

// Header row: key, lowest, highest.
constexpr std::array<std::pair<std::string_view, StoredRange<float>>, 6> kFloatRanges = {{
    {keys::kAmbientLight, {0.0f, 1.0f}},
    {keys::kVolume, {0.0f, 1.0f}},
    {keys::kCamMoveSpeed, {0.0f, 1000.0f}},
    {keys::kCamZoomSpeed, {0.0f, 3000.0f}},
    {keys::kCamMouseSensitivity, {0.0f, 1000.0f}},
    {keys::kCamClampAngle, {0.0f, 90.0f}},
}};

bool isTroopLevelKey(std::string_view key) {
  if (!key.starts_with(keys::kUnitLevelPrefix)) return false;
  const std::string_view digits = key.substr(keys::kUnitLevelPrefix.size());
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Once per key and run: the gem counters read their key on every refresh.
void warnOutOfRange(std::string_view key, const std::string& value, const std::string& used) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> warned;
  std::lock_guard lock(mutex);
  if (!warned.emplace(key).second) return;
  spdlog::warn("\"{}\" holds {}, outside its range; the game uses {}", key, value, used);
}

}  // namespace

StoredRange<int> storedIntRange(std::string_view key) {
  if (isTroopLevelKey(key)) return {0, kMaxTroopLevel};
  for (const auto& [name, range] : kIntRanges)
    if (name == key) return range;
  return {std::numeric_limits<int>::min(), kIntMax};
}

StoredRange<float> storedFloatRange(std::string_view key) {
  for (const auto& [name, range] : kFloatRanges)
    if (name == key) return range;
  return {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()};
}

int readStoredInt(const platform::PrefsStore& store, std::string_view key, int defaultValue) {
  const StoredRange<int> range = storedIntRange(key);
  const int value = store.getInt(key, defaultValue);
  const int clamped = std::clamp(value, range.low, range.high);
  if (clamped != value) warnOutOfRange(key, std::to_string(value), std::to_string(clamped));
  return clamped;
}

float readStoredFloat(const platform::PrefsStore& store, std::string_view key) {
  const StoredRange<float> range = storedFloatRange(key);
  const float value = store.getFloat(key);
  const float clamped = std::isnan(value) ? std::clamp(0.0f, range.low, range.high)
                                          : std::clamp(value, range.low, range.high);
  if (!(clamped == value)) warnOutOfRange(key, std::to_string(value), std::to_string(clamped));
  return clamped;
}

int addToStoredInt(platform::PrefsStore& store, std::string_view key, int amount) {
  const StoredRange<int> range = storedIntRange(key);
  const std::int64_t sum = std::int64_t{readStoredInt(store, key)} + amount;
  const int value = static_cast<int>(std::clamp<std::int64_t>(sum, range.low, range.high));
  store.setInt(key, value);
  return value;
}

}  // namespace game

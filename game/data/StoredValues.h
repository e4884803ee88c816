#pragma once
// Reads and counter updates of the prefs store that keep every value inside the range the game
// documents for its key: a value written by another program or an older build is clamped on read,
// and a gain that would pass the top of the range stops there instead of wrapping.

#include <string_view>

namespace platform {
class PrefsStore;
}

namespace game {

/// Closed range of a stored number.
template <class T>
struct StoredRange {
  T low;
  T high;
};

/// Highest troop level a store may hold (the upgrade price and the level scaling stay far from
/// overflow there).
inline constexpr int kMaxTroopLevel = 9999;
/// Highest progress level a store may hold.
inline constexpr int kMaxProgressLevel = 100000;

/// Range of an int key: counters, gems and potions 0 … INT_MAX, "level" 0 … kMaxProgressLevel,
/// troop levels 0 … kMaxTroopLevel, each settings key its option range; the whole int range for
/// keys the game does not document (the rate popup's and daily rewards' own keys).
StoredRange<int> storedIntRange(std::string_view key);
/// Range of a float key: ambient light and volume 0 … 1, pitch limit 0 … 90 degrees, the camera
/// move speed and sensitivity 0 … 1000, the zoom speed 0 … 3000 (its slider's top).
StoredRange<float> storedFloatRange(std::string_view key);

/// The int under key (defaultValue when absent), clamped into the key's range.
int readStoredInt(const platform::PrefsStore& store, std::string_view key, int defaultValue = 0);
/// The float under key (0 when absent or not a number), clamped into the key's range.
float readStoredFloat(const platform::PrefsStore& store, std::string_view key);
/// Adds amount (may be negative) to the int under key, absent counting as 0, and stores the sum,
/// which saturates at the key's range; returns the stored value.
int addToStoredInt(platform::PrefsStore& store, std::string_view key, int amount);

}  // namespace game

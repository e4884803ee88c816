#pragma once
// An int array kept as one string value of the prefs store (the saved defense army).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/store/PrefsStore.h"

namespace game {

/// Int arrays in the prefs store: the bytes are a type code 1, then every element as a 32-bit
/// two's-complement int, least significant byte first on every host, stored as standard Base64.
class IntArrayPrefs {
 public:
  /// Stores the array under key; false when the store refused the value.
  static bool SetIntArray(std::string_view key, std::span<const std::int32_t> intArray,
                          platform::PrefsStore& store = platform::PrefsStore::instance());
  /// The array under key; empty when absent, or (with an error logged) when the value is corrupt
  /// or not an int array. A bad value is left in the store until it is next written.
  static std::vector<std::int32_t> GetIntArray(
      std::string_view key, platform::PrefsStore& store = platform::PrefsStore::instance());
};

}  // namespace game

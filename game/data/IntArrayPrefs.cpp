#include "game/data/IntArrayPrefs.h"

#include <string>

#include <sodium.h>
#include <spdlog/spdlog.h>

namespace game {

namespace {

constexpr std::uint8_t kInt32ArrayType = 1;
constexpr std::size_t kIntSize = 4;

void initSodium() {
  // Base64 needs no random source, but libsodium wants sodium_init() before any other call.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
}

}  // namespace

bool IntArrayPrefs::SetIntArray(std::string_view key, std::span<const std::int32_t> intArray,
                                platform::PrefsStore& store) {
  initSodium();
  std::vector<unsigned char> bytes;
  bytes.reserve(1 + kIntSize * intArray.size());
  bytes.push_back(kInt32ArrayType);
  // Shifts give the little-endian order whatever the host's byte order.
  for (const std::int32_t value : intArray) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < kIntSize; ++i) {
      bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
  }

  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the encoder's terminating NUL
  return store.setString(key, text);
}

std::vector<std::int32_t> IntArrayPrefs::GetIntArray(std::string_view key,
                                                     platform::PrefsStore& store) {
  if (!store.hasKey(key)) return {};
  initSodium();
  const std::string text = store.getString(key);

  // Three bytes per four characters, at most.
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // Without an end pointer the decoder rejects anything but one whole padded Base64 text.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length == 0 || (length - 1) % kIntSize != 0) {
    spdlog::error("Corrupt preference file for {}", key);
    return {};
  }
  if (bytes[0] != kInt32ArrayType) {
    spdlog::error("{} is not a Int32 array", key);
    return {};
  }

  std::vector<std::int32_t> values((length - 1) / kIntSize);
  for (std::size_t n = 0; n < values.size(); ++n) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kIntSize; ++i) {
      bits |= static_cast<std::uint32_t>(bytes[1 + kIntSize * n + i]) << (8 * i);
    }
    values[n] = static_cast<std::int32_t>(bits);
  }
  return values;
}

}  // namespace game

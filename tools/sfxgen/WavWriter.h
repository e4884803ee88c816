#pragma once
// Writes 16-bit mono PCM WAV files.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sfxgen {

/// The bytes of a canonical 44-byte-header WAV file holding `samples` at `sampleRate` Hz.
std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int sampleRate);

/// Writes `bytes` to `path`; returns an error message, empty on success.
std::string writeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace sfxgen

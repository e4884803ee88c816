/*
 * Builds a complete WAV image in memory, then stores it in a separate step, so encoding does no
 * file access. Bytes are appended strictly in file order: the size fields come from the sample
 * count up front, and nothing is patched afterwards. File errors come back as text instead of
 * being thrown.
 */
#include "tools/sfxgen/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace sfxgen {

namespace {

// WAV is little-endian whatever the host is.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int sampleRate) {
  constexpr std::uint32_t kChannels = 1;
  constexpr std::uint32_t kBytesPerSample = 2;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  const auto rate = static_cast<std::uint32_t>(sampleRate);

  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and this field, 8 of the 44 header bytes: 100 samples
  // give 200 data bytes and 236 here.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);  // PCM format chunk size
  put16(out, 1);   // PCM
  put16(out, kChannels);
  put32(out, rate);
  put32(out, rate * kChannels * kBytesPerSample);  // bytes per second
  put16(out, kChannels * kBytesPerSample);         // bytes per frame
  put16(out, 8 * kBytesPerSample);                 // bits per sample
  putTag(out, "data");
  put32(out, dataBytes);
  // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is stored as FE FF.
  for (std::int16_t s : samples)
    put16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::string writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return "cannot open '" + path + "' for writing: " + std::strerror(errno);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a full disk may show up only here; the stream must
  // be tested afterwards.
  file.close();
  if (!file) return "cannot write '" + path + "': " + std::strerror(errno);
  return {};
}

}  // namespace sfxgen

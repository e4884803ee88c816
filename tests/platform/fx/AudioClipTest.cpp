#include "platform/fx/AudioClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {
namespace {

// A minimal WAV file: PCM int16 (format 1) or float32 (format 3).
std::vector<std::uint8_t> wavBytes(int format, int channels, int rate, int frames, float value) {
  const int bytesPerSample = format == 3 ? 4 : 2;
  const auto dataBytes = static_cast<std::uint32_t>(frames * channels * bytesPerSample);
  std::vector<std::uint8_t> out;
  auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(static_cast<std::uint32_t>(format), 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * channels * bytesPerSample), 4);
  put(static_cast<std::uint32_t>(channels * bytesPerSample), 2);
  put(static_cast<std::uint32_t>(8 * bytesPerSample), 2);
  tag("data");
  put(dataBytes, 4);
  for (int i = 0; i < frames * channels; ++i) {
    if (format == 3) {
      std::uint32_t bits;
      std::memcpy(&bits, &value, 4);
      put(bits, 4);
    } else {
      put(static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767.0f)), 2);
    }
  }
  return out;
}

TEST(AudioClip, LoadsPcmLayoutsAtTheMixerRate) {
  struct Case {
    const char* what;
    int format, channels, rate, frames;
    float value;
    int expectChannels;
  };
  const Case cases[] = {
      // what                 format channels rate   frames value expectChannels
      {"mono int16 44.1 kHz", 1, 1, 44100, 4410, 0.5f, 1},
      {"stereo int16", 1, 2, 44100, 4410, -0.25f, 2},
      {"mono float32", 3, 1, 44100, 4410, 0.75f, 1},
      {"mono int16 22.05 kHz", 1, 1, 22050, 2205, 0.5f, 1},
      {"four channels fold", 1, 4, 44100, 4410, 0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = wavBytes(c.format, c.channels, c.rate, c.frames, c.value);
    const AudioClipLoad load = AudioClip::loadFromMemory(bytes, c.what);
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.clip->channels(), c.expectChannels);
    // Every case holds a tenth of a second, whatever rate it was stored at.
    EXPECT_NEAR(load.clip->lengthSeconds(), 0.1, 0.002);
    // Away from the edges, where resampling filters ramp, the level survives conversion.
    const auto samples = load.clip->samples();
    EXPECT_NEAR(samples[samples.size() / 2], c.value, 0.01f);
  }
}

TEST(AudioClip, BadFilesGiveAnErrorNamingTheFile) {
  const std::string text = "this is not a sound";
  std::vector<std::uint8_t> truncated = wavBytes(1, 1, 44100, 100, 0.5f);
  truncated.resize(30);  // cut inside the format chunk
  std::vector<std::uint8_t> noSamples = wavBytes(1, 1, 44100, 0, 0.0f);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty.wav", {}},
      {"text.wav", {text.begin(), text.end()}},
      {"truncated.wav", truncated},
      {"silent.wav", noSamples},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioClipLoad load = AudioClip::loadFromMemory(c.bytes, c.name);
    EXPECT_FALSE(load);
    EXPECT_NE(load.error.find(c.name), std::string::npos) << load.error;
  }

  const AudioClipLoad missing = AudioClip::load("assets/sounds/no_such_sound.wav");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("no_such_sound.wav"), std::string::npos) << missing.error;
}

// The shipped sounds: loadable, audible, not clipped, short enough to stay small.
TEST(AudioClip, GeneratedSoundsAreUsable) {
  struct Case {
    const char* file;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      // file               shortest longest (s)
      {"attack_sword.wav", 0.2, 1.0},  {"attack_blunt.wav", 0.2, 1.0}, {"run.wav", 0.5, 1.1},
      {"arrow_release.wav", 0.2, 1.0}, {"arrow_hit.wav", 0.1, 0.6},    {"death.wav", 0.4, 1.1},
      {"ui_click.wav", 0.02, 0.2},     {"victory.wav", 0.8, 1.13},     {"defeat.wav", 0.8, 1.13},
      {"level_up.wav", 0.4, 1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string("assets/sounds/") + c.file;
    const AudioClipLoad load = AudioClip::load(path);
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.clip->channels(), 1);
    EXPECT_GE(load.clip->lengthSeconds(), c.minSeconds);
    EXPECT_LE(load.clip->lengthSeconds(), c.maxSeconds);
    EXPECT_GT(load.clip->peak(), 0.3f) << "too quiet to hear in a battle";
    EXPECT_LT(load.clip->peak(), 0.99f) << "at full scale: likely clipped";
    EXPECT_LT(std::filesystem::file_size(path), 100'000u);
  }
}

}  // namespace
}  // namespace platform

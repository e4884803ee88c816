#include "platform/fx/AudioMix.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fx/AudioMixer.h"

namespace platform {
namespace {

// A clip whose every frame is `left` (and `right`, when stereo).
AudioClip constantClip(int frames, float left, float right, int channels) {
  std::vector<float> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(left);
    if (channels == 2) samples.push_back(right);
  }
  return AudioClip("constant", channels, std::move(samples));
}

TEST(AudioMix, SumsVoicesAtTheirVolumesUnderMasterAndClamps) {
  struct Case {
    const char* what;
    float a, aVolume;              // mono clip value and its voice volume
    float bLeft, bRight, bVolume;  // stereo clip values and its voice volume
    float master;
    float left, right;  // expected output
  };
  const Case cases[] = {
      // what            a     aVol  bL    bR     bVol  master left   right
      {"sum", 0.25f, 1.0f, 0.5f, -0.25f, 0.5f, 0.8f, 0.4f, 0.1f},
      {"muted", 0.25f, 1.0f, 0.5f, -0.25f, 0.5f, 0.0f, 0.0f, 0.0f},
      {"clamped high", 0.8f, 1.0f, 0.8f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f},
      {"clamped low", -0.8f, 1.0f, -0.8f, -0.8f, 1.0f, 1.0f, -1.0f, -1.0f},
      {"silent voice", 0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AudioClip a = constantClip(64, c.a, c.a, 1);
    const AudioClip b = constantClip(64, c.bLeft, c.bRight, 2);
    std::vector<AudioVoiceState> voices = {{&a, c.aVolume, 1.0f, 0.0}, {&b, c.bVolume, 1.0f, 0.0}};
    std::vector<float> out(2 * 16, 123.0f);  // stale content must be overwritten
    mixAudio(out, voices, c.master);
    for (size_t f = 0; f < 16; ++f) {
      EXPECT_FLOAT_EQ(out[2 * f], c.left);
      EXPECT_FLOAT_EQ(out[2 * f + 1], c.right);
    }
    EXPECT_DOUBLE_EQ(voices[0].position, 16.0);
  }
}

TEST(AudioMix, VoiceEndingMidBufferLeavesSilenceAndIsFinished) {
  const AudioClip clip = constantClip(10, 0.5f, 0.5f, 1);
  std::vector<AudioVoiceState> voices = {{&clip, 1.0f, 1.0f, 4.0}};
  std::vector<float> out(2 * 8);
  mixAudio(out, voices, 1.0f);
  for (size_t f = 0; f < 8; ++f)
    EXPECT_FLOAT_EQ(out[2 * f], f < 6 ? 0.5f : 0.0f) << f;
  EXPECT_TRUE(voices[0].finished());
}

TEST(AudioMix, PitchChangesTheReadRate) {
  // A ramp: frame i holds i / 100, so the value read shows where the voice is.
  std::vector<float> ramp;
  for (int i = 0; i < 100; ++i)
    ramp.push_back(static_cast<float>(i) / 100.0f);
  const AudioClip clip("ramp", 1, ramp);
  struct Case {
    float pitch;
    float atFrame3;   // value expected in output frame 3
    double position;  // after 8 output frames
  };
  const Case cases[] = {
      // pitch  frame 3  position
      {2.0f, 0.06f, 16.0},  // every other sample
      {0.5f, 0.015f, 4.0},  // halfway between samples 1 and 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    std::vector<AudioVoiceState> voices = {{&clip, 1.0f, c.pitch, 0.0}};
    std::vector<float> out(2 * 8);
    mixAudio(out, voices, 1.0f);
    EXPECT_NEAR(out[2 * 3], c.atFrame3, 1e-6f);
    EXPECT_NEAR(out[2 * 3 + 1], c.atFrame3, 1e-6f);
    EXPECT_DOUBLE_EQ(voices[0].position, c.position);
  }
}

// The mixer renders through the same function the device callback uses.
TEST(AudioMix, MixerRendersPlayingVoicesAtMasterVolume) {
  AudioMixer mixer({.useDevice = false});
  auto a = std::make_shared<const AudioClip>(constantClip(32, 0.25f, 0.25f, 1));
  auto b = std::make_shared<const AudioClip>(constantClip(64, 0.5f, -0.5f, 2));
  mixer.play(a, 1.0f);
  const VoiceId bId = mixer.play(b, 0.5f);
  mixer.setMasterVolume(0.5f);

  std::vector<float> out(2 * 48);
  mixer.render(out);
  EXPECT_FLOAT_EQ(out[0], (0.25f + 0.25f) * 0.5f);
  EXPECT_FLOAT_EQ(out[1], (0.25f - 0.25f) * 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 40], 0.25f * 0.5f);  // a has ended
  EXPECT_EQ(mixer.playingCount(), 1);

  mixer.render(out);
  EXPECT_FALSE(mixer.isPlaying(bId));
}

}  // namespace
}  // namespace platform

#include "platform/fx/AudioMixer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// A silent mixer with a small voice cap and a half-second clip.
class AudioMixerTest : public ::testing::Test {
 protected:
  static std::shared_ptr<const AudioClip> clipOf(double seconds) {
    const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
    return std::make_shared<const AudioClip>("tone", 1, std::vector<float>(frames, 0.1f));
  }

  AudioMixer mixer{{.useDevice = false, .maxVoices = 4}};
  std::shared_ptr<const AudioClip> halfSecond = clipOf(0.5);
};

TEST_F(AudioMixerTest, VoicePlaysForItsClipsDurationInGameTime) {
  struct Case {
    float pitch;
    double seconds;  // how long the voice lasts: clip length / pitch
  };
  const Case cases[] = {{1.0f, 0.5}, {2.0f, 0.25}, {0.5f, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    const VoiceId id = mixer.play(halfSecond, 1.0f, c.pitch);
    ASSERT_TRUE(id.valid());
    EXPECT_TRUE(mixer.isPlaying(id));
    mixer.advance(c.seconds - 0.02);
    EXPECT_TRUE(mixer.isPlaying(id));
    mixer.advance(0.04);
    EXPECT_FALSE(mixer.isPlaying(id));
  }
  EXPECT_EQ(mixer.playingCount(), 0);
}

TEST_F(AudioMixerTest, StopEndsOnlyThatVoiceAndStaleIdsStayDead) {
  const VoiceId first = mixer.play(halfSecond);
  const VoiceId other = mixer.play(halfSecond);
  mixer.stop(first);
  EXPECT_FALSE(mixer.isPlaying(first));
  EXPECT_TRUE(mixer.isPlaying(other));

  // The freed slot is reused under a new generation: the old id must not reach the new voice.
  const VoiceId reused = mixer.play(halfSecond);
  EXPECT_EQ(reused.index, first.index);
  EXPECT_NE(reused.generation, first.generation);
  EXPECT_FALSE(mixer.isPlaying(first));
  mixer.stop(first);
  EXPECT_TRUE(mixer.isPlaying(reused));

  EXPECT_FALSE(mixer.isPlaying(VoiceId{}));
  EXPECT_FALSE(mixer.play(nullptr).valid());
  mixer.stopAll();
  EXPECT_EQ(mixer.playingCount(), 0);
}

TEST_F(AudioMixerTest, VoiceCapDropsTheQuietestThenTheOldest) {
  // Four voices fill the cap: one quiet, three loud.
  const VoiceId quiet = mixer.play(halfSecond, 0.2f);
  std::vector<VoiceId> loud;
  for (int i = 0; i < 3; ++i) {
    mixer.advance(0.01);
    loud.push_back(mixer.play(halfSecond, 0.9f));
  }
  ASSERT_EQ(mixer.playingCount(), 4);

  // Quieter than everything playing: refused, nothing dropped.
  EXPECT_FALSE(mixer.play(halfSecond, 0.1f).valid());
  EXPECT_TRUE(mixer.isPlaying(quiet));

  // A loud sound pushes out the quiet one, though it is not the oldest...
  const VoiceId fifth = mixer.play(halfSecond, 0.9f);
  EXPECT_TRUE(mixer.isPlaying(fifth));
  EXPECT_FALSE(mixer.isPlaying(quiet));

  // ...and among equals the oldest goes.
  const VoiceId sixth = mixer.play(halfSecond, 0.9f);
  EXPECT_TRUE(mixer.isPlaying(sixth));
  EXPECT_FALSE(mixer.isPlaying(loud[0]));
  EXPECT_TRUE(mixer.isPlaying(loud[1]));
  EXPECT_TRUE(mixer.isPlaying(loud[2]));
  EXPECT_EQ(mixer.playingCount(), 4);
}

TEST_F(AudioMixerTest, MasterVolumeIsClampedAndMutingKeepsVoicesGoing) {
  const VoiceId id = mixer.play(halfSecond);
  const float settings[][2] = {
      // set   read back
      {0.5f, 0.5f},
      {1.5f, 1.0f},
      {-1.0f, 0.0f},
  };
  for (const auto& s : settings) {
    mixer.setMasterVolume(s[0]);
    EXPECT_FLOAT_EQ(mixer.masterVolume(), s[1]);
  }
  EXPECT_TRUE(mixer.isPlaying(id));
}

TEST(AudioMixerDevice, DummyDriverRunsSilentWithTheSameBookkeeping) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioMixer mixer;
  EXPECT_FALSE(mixer.hasDevice());
  const auto clip =
      std::make_shared<const AudioClip>("tone", 1, std::vector<float>(4410, 0.1f));  // 0.1 s
  const VoiceId id = mixer.play(clip);
  EXPECT_TRUE(mixer.isPlaying(id));
  mixer.advance(0.11);
  EXPECT_FALSE(mixer.isPlaying(id));
}

}  // namespace
}  // namespace platform

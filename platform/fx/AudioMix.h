#pragma once
// The mixing math, kept apart from the device so the SDL callback and offline renders (tests,
// tools) run exactly the same code.

#include <span>

#include "platform/fx/AudioClip.h"

namespace platform {

/// One sound being played, as the mixing function sees it.
struct AudioVoiceState {
  const AudioClip* clip = nullptr;  // nullptr: the slot is free; owner keeps the clip alive
  float volume = 1.0f;              // linear gain, 0..1
  float pitch = 1.0f;               // playback rate; 2 is an octave up and half as long
  double position = 0.0;            // frames into the clip, fractional when pitched

  /// True when there is nothing left to play.
  bool finished() const {
    return clip == nullptr || position >= static_cast<double>(clip->frames());
  }
};

/// Overwrites the interleaved stereo buffer `stereoOut` (2 floats per frame) with the sum of every
/// unfinished voice times its volume times `masterVolume`, clamped to [-1, 1], and moves each
/// voice's position on by the frames it played. Mono clips play on both channels. Voices that ran
/// out are left finished, not cleared; pitched voices read between samples linearly.
void mixAudio(std::span<float> stereoOut, std::span<AudioVoiceState> voices, float masterVolume);

}  // namespace platform

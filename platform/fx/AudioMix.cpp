#include "platform/fx/AudioMix.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Adds one voice into `out` (stereo frames) and advances it.
void addVoice(std::span<float> out, AudioVoiceState& voice, float gain) {
  const std::span<const float> samples = voice.clip->samples();
  const int channels = voice.clip->channels();
  const std::int64_t frames = voice.clip->frames();
  const double step = voice.pitch;
  const size_t outFrames = out.size() / 2;

  double position = voice.position;
  for (size_t f = 0; f < outFrames; ++f) {
    if (position >= static_cast<double>(frames)) break;
    const auto index = static_cast<std::int64_t>(position);
    const auto fraction = static_cast<float>(position - static_cast<double>(index));
    // The last frame has no neighbour to lean towards; hold it.
    const std::int64_t next = std::min(index + 1, frames - 1);
    for (int c = 0; c < 2; ++c) {
      const int source = channels == 2 ? c : 0;
      const float a = samples[static_cast<size_t>(index * channels + source)];
      const float b = samples[static_cast<size_t>(next * channels + source)];
      out[f * 2 + static_cast<size_t>(c)] += (a + (b - a) * fraction) * gain;
    }
    position += step;
  }
  voice.position = position;
}

}  // namespace

void mixAudio(std::span<float> stereoOut, std::span<AudioVoiceState> voices, float masterVolume) {
  assert(stereoOut.size() % 2 == 0 && "the mix buffer holds whole stereo frames");
  std::fill(stereoOut.begin(), stereoOut.end(), 0.0f);
  for (AudioVoiceState& voice : voices) {
    if (voice.finished()) continue;
    addVoice(stereoOut, voice, voice.volume * masterVolume);
  }
  for (float& s : stereoOut)
    s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace platform

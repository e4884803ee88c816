#include "platform/fx/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

AudioClipLoad failure(const std::string& name, const std::string& why) {
  return {nullptr, "cannot load sound '" + name + "': " + why};
}

// Takes ownership of `source` (closed here, as SDL_LoadWAV_RW does with freesrc = 1).
AudioClipLoad loadFromRw(SDL_RWops* source, const std::string& name) {
  if (source == nullptr) return failure(name, SDL_GetError());

  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(source, 1, &spec, &data, &length) == nullptr) {
    return failure(name, std::string(SDL_GetError()) + " (expected a PCM WAV file)");
  }

  if (data == nullptr || length == 0) {
    SDL_FreeWAV(data);
    return failure(name, "the file holds no samples");
  }

  const int channels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                        static_cast<Uint8>(channels), AudioClip::kSampleRate) < 0) {
    SDL_FreeWAV(data);
    return failure(name, std::string("unsupported sample format: ") + SDL_GetError());
  }

  // SDL converts in place in a buffer len_mult times the input size.
  std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(buffer.data(), data, length);
  SDL_FreeWAV(data);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    return failure(name, std::string("conversion failed: ") + SDL_GetError());
  }
  const int convertedBytes = cvt.needed ? cvt.len_cvt : cvt.len;

  const size_t sampleCount =
      static_cast<size_t>(convertedBytes) / sizeof(float) / channels * channels;
  if (sampleCount == 0) return failure(name, "the file holds no samples");
  std::vector<float> samples(sampleCount);
  std::memcpy(samples.data(), buffer.data(), sampleCount * sizeof(float));
  // Float WAVs may carry values past full scale; the mixer expects [-1, 1].
  for (float& s : samples)
    s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;

  return {std::make_shared<const AudioClip>(name, channels, std::move(samples)), {}};
}

}  // namespace

AudioClipLoad AudioClip::load(const std::string& path) {
  return loadFromRw(SDL_RWFromFile(path.c_str(), "rb"), path);
}

AudioClipLoad AudioClip::loadFromMemory(std::span<const std::uint8_t> bytes,
                                        const std::string& name) {
  if (bytes.empty()) return failure(name, "the file is empty");
  return loadFromRw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), name);
}

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  assert((channels_ == 1 || channels_ == 2) && "AudioClip holds mono or stereo sound only");
  assert(samples_.size() % static_cast<size_t>(channels_) == 0 && "samples must be whole frames");
}

float AudioClip::peak() const {
  float peak = 0.0f;
  for (float s : samples_)
    peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace platform

#include "platform/fx/AudioMixer.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Keeps pitched durations finite and the read step sane.
constexpr float kMinPitch = 1.0f / 16.0f;
constexpr float kMaxPitch = 16.0f;

}  // namespace

AudioMixer::AudioMixer(AudioMixerConfig config)
    : voices_(static_cast<size_t>(std::max(1, config.maxVoices))),
      slots_(static_cast<size_t>(std::max(1, config.maxVoices))) {
  if (!config.useDevice) return;

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::info("audio: no audio device ({}); running silent", SDL_GetError());
    return;
  }
  ownsAudioSubsystem_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  // The dummy driver would run the callback against nothing; keeping our own clock is the same
  // silence and is driven by game time instead of the wall clock.
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) {
    spdlog::info("audio: dummy audio driver; running silent");
    return;
  }

  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(config.deviceBufferFrames, 64, 8192));
  want.callback = &AudioMixer::deviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the callback always sees
  // 44.1 kHz float stereo.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    spdlog::info("audio: cannot open the audio device ({}); running silent", SDL_GetError());
    return;
  }
  spdlog::info("audio: playing through '{}'", driver);
  SDL_PauseAudioDevice(device_, 0);
}

AudioMixer::~AudioMixer() {
  // Closing waits for a running callback, so nothing reads the voices after this.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioMixer::deviceCallback(void* self, std::uint8_t* stream, int bytes) {
  auto* mixer = static_cast<AudioMixer*>(self);
  // SDL hands out a buffer aligned for the sample format it was opened with (float).
  auto* out = reinterpret_cast<float*>(stream);
  const size_t count = static_cast<size_t>(bytes) / sizeof(float) / 2 * 2;
  std::lock_guard lock(mixer->mutex_);
  mixAudio({out, count}, mixer->voices_, mixer->masterVolume_);
}

VoiceId AudioMixer::play(std::shared_ptr<const AudioClip> clip, float volume, float pitch) {
  if (clip == nullptr || clip->frames() == 0) return {};
  assert(std::isfinite(volume) && std::isfinite(pitch) && pitch > 0.0f &&
         "play needs a finite volume and a positive pitch");
  volume = std::clamp(volume, 0.0f, 1.0f);
  pitch = std::clamp(pitch, kMinPitch, kMaxPitch);

  std::shared_ptr<const AudioClip> released;  // freed after the lock is let go
  std::lock_guard lock(mutex_);

  // A finished slot is free; otherwise the quietest voice goes, the oldest among equals.
  size_t chosen = voices_.size();
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].finished()) {
      chosen = i;
      break;
    }
    if (chosen == voices_.size() || voices_[i].volume < voices_[chosen].volume ||
        (voices_[i].volume == voices_[chosen].volume &&
         slots_[i].startOrder < slots_[chosen].startOrder)) {
      chosen = i;
    }
  }
  AudioVoiceState& voice = voices_[chosen];
  Slot& slot = slots_[chosen];
  if (!voice.finished() && volume < voice.volume) return {};

  released = std::move(slot.clip);
  slot.clip = std::move(clip);
  slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
  slot.startOrder = nextStartOrder_++;
  voice = AudioVoiceState{slot.clip.get(), volume, pitch, 0.0};
  return {static_cast<std::uint32_t>(chosen), slot.generation};
}

bool AudioMixer::matches(VoiceId id) const {
  return id.valid() && id.index < slots_.size() && slots_[id.index].generation == id.generation;
}

bool AudioMixer::isPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return matches(id) && !voices_[id.index].finished();
}

void AudioMixer::stop(VoiceId id) {
  std::shared_ptr<const AudioClip> released;
  std::lock_guard lock(mutex_);
  if (!matches(id)) return;
  voices_[id.index].clip = nullptr;
  released = std::move(slots_[id.index].clip);
}

void AudioMixer::stopAll() {
  std::vector<std::shared_ptr<const AudioClip>> released;
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < voices_.size(); ++i) {
    voices_[i].clip = nullptr;
    if (slots_[i].clip) released.push_back(std::move(slots_[i].clip));
  }
}

void AudioMixer::setMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return masterVolume_;
}

int AudioMixer::playingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const AudioVoiceState& v) { return !v.finished(); }));
}

void AudioMixer::advance(double seconds) {
  if (device_ != 0 || !(seconds > 0.0)) return;
  std::lock_guard lock(mutex_);
  for (AudioVoiceState& voice : voices_) {
    if (voice.finished()) continue;
    voice.position += seconds * AudioClip::kSampleRate * voice.pitch;
  }
}

void AudioMixer::render(std::span<float> stereoOut) {
  assert(device_ == 0 && "render is for offline use; the device callback is already mixing");
  std::lock_guard lock(mutex_);
  mixAudio(stereoOut, voices_, masterVolume_);
}

}  // namespace platform

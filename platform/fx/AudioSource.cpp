#include "platform/fx/AudioSource.h"

#include <algorithm>

#include "platform/assets/Resources.h"
#include "platform/core/ComponentRegistry.h"

namespace platform {

namespace {
struct AudioState {
  std::unique_ptr<AudioMixer> mixer;
  bool useDevice = false;
  float master = 1.0f;
  float listener = 1.0f;
};
AudioState& state() {
  static AudioState s;
  return s;
}
void applyVolume() {
  if (state().mixer) state().mixer->setMasterVolume(state().master * state().listener);
}
}  // namespace

AudioMixer& Audio::mixer() {
  AudioState& s = state();
  if (!s.mixer) {
    AudioMixerConfig config;
    config.useDevice = s.useDevice;
    s.mixer = std::make_unique<AudioMixer>(config);
    applyVolume();
  }
  return *s.mixer;
}

void Audio::configure(bool useDevice) {
  if (state().mixer && state().useDevice == useDevice) return;
  state().mixer.reset();
  state().useDevice = useDevice;
}

void Audio::setMasterVolume(float volume) {
  state().master = std::clamp(volume, 0.0f, 1.0f);
  applyVolume();
}
float Audio::masterVolume() {
  return state().master;
}

void Audio::setListenerVolume(float volume) {
  state().listener = std::clamp(volume, 0.0f, 1.0f);
  applyVolume();
}
float Audio::listenerVolume() {
  return state().listener;
}

void Audio::advance(float seconds) {
  if (state().mixer && !state().mixer->hasDevice()) state().mixer->advance(seconds);
}

void Audio::shutdown() {
  state().mixer.reset();
}

void AudioSource::play() {
  AudioMixer& mixer = Audio::mixer();
  if (voice_.valid()) mixer.stop(voice_);
  voice_ = clip ? mixer.play(clip, volume, pitch) : VoiceId{};
}

void AudioSource::stop() {
  if (voice_.valid()) Audio::mixer().stop(voice_);
  voice_ = {};
}

bool AudioSource::isPlaying() const {
  return voice_.valid() && Audio::mixer().isPlaying(voice_);
}

void AudioSource::awake() {
  if (playOnAwake && enabled()) play();
}

void AudioSource::onDisable() {
  stop();
}

void registerAudioComponents() {
  ComponentRegistry::instance()
      .add<AudioSource>("AudioSource")
      .operation("play", &AudioSource::play);
  Resources::instance().registerLoader<AudioClip>(".wav", [](const std::filesystem::path& file) {
    AudioClipLoad loaded = AudioClip::load(file.string());
    if (!loaded.clip) throw ResourceError(loaded.error);
    return std::const_pointer_cast<AudioClip>(loaded.clip);
  });
}

}  // namespace platform

#pragma once
// A sound emitter on a game object, and the process-wide audio output it plays through.

#include <memory>

#include "platform/core/Component.h"
#include "platform/fx/AudioClip.h"
#include "platform/fx/AudioMixer.h"

namespace platform {

/// The game's audio output: one mixer, the settings' master volume and the listener volume.
class Audio {
 public:
  /// The mixer (opened on first use; silent without a device or when configured so).
  static AudioMixer& mixer();
  /// Chooses device or silent output before first use (headless runs and tests stay silent).
  static void configure(bool useDevice);
  /// Master volume from the settings, 0..1.
  static void setMasterVolume(float volume);
  static float masterVolume();
  /// Listener volume (0 mutes while the battle is paused), 0..1.
  static void setListenerVolume(float volume);
  static float listenerVolume();
  /// Advances the silent clock by game seconds (no effect with a device).
  static void advance(float seconds);
  /// Closes the output (tests, shutdown).
  static void shutdown();
};

/// Plays one clip at a time.
class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 0.4f;
  float pitch = 1.0f;
  bool playOnAwake = false;

  template <class V>
  void visit(V& v) {
    v("clip", clip);
    v("volume", volume);
    v("pitch", pitch);
    v("playOnAwake", playOnAwake);
  }

  /// Starts the clip from its beginning (stops what was playing).
  void play();
  void stop();
  bool isPlaying() const;

 protected:
  void awake() override;
  void onDisable() override;

 private:
  VoiceId voice_{};
};

/// Registers AudioSource and the ".wav" clip loader.
void registerAudioComponents();

}  // namespace platform

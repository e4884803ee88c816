#pragma once
// Plays clips on the SDL audio device, or keeps time without one.
//
// Threading: the voice table and the master volume sit behind one mutex, mutex_. The SDL callback
// holds it while it mixes one device buffer (microseconds of work); game-thread calls hold it for a
// few field reads or writes. Callers never see the lock. Clips are kept alive by the game-side half
// of each slot, so the callback only reads them and never frees memory.
//
// Without a device (headless runs, CI, SDL_AUDIODRIVER=dummy, or useDevice = false) nothing is
// heard, but voices still play for their clip's duration as advance() moves game time on, so
// isPlaying answers the same as it would with sound.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/fx/AudioClip.h"
#include "platform/fx/AudioMix.h"

namespace platform {

/// Names one played sound: slot index plus the slot's generation; generation 0 is the null id.
struct VoiceId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  /// False for the null id (a play that was refused, or a default-constructed id).
  bool valid() const { return generation != 0; }
  friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

/// Settings for an AudioMixer; the defaults suit the game.
struct AudioMixerConfig {
  bool useDevice = true;          // false: never open the device (tests, tools, the server)
  int maxVoices = 32;             // sounds heard at once; a large battle would start hundreds
  int deviceBufferFrames = 1024;  // frames per callback, ~23 ms at 44.1 kHz
};

/// The game's sound output: plays clips with volume and pitch under a master volume.
class AudioMixer {
 public:
  /// Opens the audio device when asked and one exists; otherwise runs silent.
  explicit AudioMixer(AudioMixerConfig config = {});
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// True when sound reaches a real device; false when running silent.
  bool hasDevice() const { return device_ != 0; }

  /// Starts `clip` at `volume` (0..1) and `pitch` (rate, 1 = as recorded). With every voice busy
  /// the quietest voice is dropped, the oldest of equals; a sound quieter than all of them is
  /// refused and gets the null id. A null clip also gets the null id.
  VoiceId play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, float pitch = 1.0f);
  /// True while the voice has sound left; false once it ended, was stopped, dropped or reused.
  bool isPlaying(VoiceId id) const;
  /// Stops the voice now; a stale or null id is ignored.
  void stop(VoiceId id);
  /// Stops every voice.
  void stopAll();

  /// Sets the gain over every voice, clamped to 0..1; 0 mutes without stopping anything.
  void setMasterVolume(float volume);
  /// Gain over every voice, 0..1.
  float masterVolume() const;

  /// Voices with sound left.
  int playingCount() const;
  /// Most voices heard at once.
  int maxVoices() const { return static_cast<int>(voices_.size()); }

  /// Moves the silent clock on by `seconds` of game time: voices advance as if heard. Does
  /// nothing to positions while a device plays them in real time.
  void advance(double seconds);

  /// Fills an interleaved stereo buffer with the next stretch of sound, as the device callback
  /// does; lets tests and tools render offline. Do not call while a device is open.
  void render(std::span<float> stereoOut);

 private:
  // Game-side half of a slot; voices_[i] is the half the callback reads.
  struct Slot {
    std::shared_ptr<const AudioClip> clip;  // keeps voices_[i].clip alive
    std::uint32_t generation = 0;           // 0 only before first use
    std::uint64_t startOrder = 0;           // larger = started later
  };

  static void deviceCallback(void* self, std::uint8_t* stream, int bytes);
  bool matches(VoiceId id) const;  // mutex_ held

  mutable std::mutex mutex_;
  std::vector<AudioVoiceState> voices_;  // guarded by mutex_
  std::vector<Slot> slots_;              // guarded by mutex_
  float masterVolume_ = 1.0f;            // guarded by mutex_
  std::uint64_t nextStartOrder_ = 1;     // guarded by mutex_
  std::uint32_t device_ = 0;             // SDL device id; 0 when silent
  bool ownsAudioSubsystem_ = false;
};

}  // namespace platform

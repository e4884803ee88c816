#pragma once
// A sound held in memory as float PCM at the mixer's rate. WAV files of any common PCM layout are
// converted once on load, so the mixer never converts while it plays.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class AudioClip;

/// Outcome of loading a clip: the clip, or an error naming the file and what is wrong with it.
struct AudioClipLoad {
  std::shared_ptr<const AudioClip> clip;  // empty when loading failed
  std::string error;                      // empty when loading succeeded

  /// True when the clip loaded.
  explicit operator bool() const { return clip != nullptr; }
};

/// Mono or stereo sound: interleaved float samples in [-1, 1] at kSampleRate frames per second.
class AudioClip {
 public:
  /// Frames per second of every clip and of the mixer's output.
  static constexpr int kSampleRate = 44100;

  /// Loads a WAV file (8/16/32-bit int or float PCM, any rate); more than two channels fold to
  /// stereo.
  [[nodiscard]] static AudioClipLoad load(const std::string& path);
  /// Same as load, from the bytes of a WAV file already in memory; `name` is used in errors.
  [[nodiscard]] static AudioClipLoad loadFromMemory(std::span<const std::uint8_t> bytes,
                                                    const std::string& name);

  /// A clip from interleaved samples at kSampleRate; `channels` is 1 or 2.
  AudioClip(std::string name, int channels, std::vector<float> samples);

  /// The file or name the clip came from.
  const std::string& name() const { return name_; }
  /// 1 (mono) or 2 (stereo, interleaved left/right).
  int channels() const { return channels_; }
  /// Samples per channel.
  std::int64_t frames() const { return static_cast<std::int64_t>(samples_.size()) / channels_; }
  /// Duration at normal pitch, in seconds.
  double lengthSeconds() const { return static_cast<double>(frames()) / kSampleRate; }
  /// Interleaved samples, frames() * channels() of them.
  std::span<const float> samples() const { return samples_; }
  /// Largest absolute sample value (0 for silence, 1 for full scale).
  float peak() const;

 private:
  std::string name_;
  int channels_;
  std::vector<float> samples_;
};

}  // namespace platform

#pragma once
// Small DSP toolkit for the game's sound effects: seeded noise, oscillators, filters, envelopes.
// Everything runs in double precision on mono buffers at kSampleRate; the same seed gives the same
// samples, so generated files are byte-identical from run to run.

#include <cstdint>
#include <functional>
#include <vector>

namespace sfxgen {

/// Frames per second of every generated sound.
constexpr int kSampleRate = 44100;

/// Mono samples, nominally in [-1, 1].
using Buffer = std::vector<double>;

/// Seeded generator (splitmix64): the same seed gives the same sequence on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  /// Next 64 random bits.
  std::uint64_t next();
  /// Uniform in [0, 1).
  double uniform();
  /// Uniform in [min, max).
  double range(double min, double max) { return min + (max - min) * uniform(); }

 private:
  std::uint64_t state_;
};

/// Frames in `seconds` of sound, rounded to the nearest frame.
std::size_t framesIn(double seconds);

/// `seconds` of white noise in [-1, 1).
Buffer noise(double seconds, Rng& rng);

/// Oscillator shapes; the non-sine shapes are built from harmonics below the Nyquist limit, so
/// they do not alias.
enum class Wave { Sine, Square, Saw, Triangle };

/// `seconds` of an oscillator whose frequency (Hz) at time t (seconds) is `hz(t)`.
Buffer oscillator(double seconds, const std::function<double(double)>& hz, Wave wave);
/// Exponential frequency sweep from `startHz` to `endHz` over `seconds`.
Buffer sweep(double seconds, double startHz, double endHz, Wave wave = Wave::Sine);

/// Karplus-Strong plucked string at `hz`: seeded noise in a delay line losing `damping` per pass.
Buffer pluck(double seconds, double hz, double damping, Rng& rng);

/// One-pole low-pass at `cutoffHz`, in place.
void lowpass(Buffer& buffer, double cutoffHz);
/// One-pole high-pass at `cutoffHz`, in place.
void highpass(Buffer& buffer, double cutoffHz);
/// Band-pass (constant peak gain) whose centre glides exponentially from `startHz` to `endHz`
/// across the buffer, with quality `q`; pass the same frequency twice for a fixed band.
void bandpass(Buffer& buffer, double startHz, double endHz, double q);

/// Linear rise over `attackSeconds`, then exponential decay with time constant `decaySeconds`.
void envelopeDecay(Buffer& buffer, double attackSeconds, double decaySeconds);
/// Linear rise, flat hold, linear release to zero; times in seconds, the rest stays silent.
void envelopeHold(Buffer& buffer, double attackSeconds, double holdSeconds, double releaseSeconds);
/// Linear fade to zero over the last `seconds`.
void fadeOut(Buffer& buffer, double seconds);

/// Adds `source` times `gain` into `target` starting `atSeconds` in, growing `target` as needed.
void mixInto(Buffer& target, const Buffer& source, double gain, double atSeconds = 0.0);
/// Scales so the largest absolute sample is `peak`; silence stays silent.
void normalize(Buffer& buffer, double peak);

/// Rounds to signed 16-bit PCM, clamped to the representable range.
std::vector<std::int16_t> toPcm16(const Buffer& buffer);

}  // namespace sfxgen

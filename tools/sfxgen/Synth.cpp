#include "tools/sfxgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Harmonics stop a little below Nyquist so the top partial does not fold back.
constexpr double kHarmonicLimitHz = 0.45 * kSampleRate;

double waveSample(Wave wave, double phase, double hz) {
  if (wave == Wave::Sine) return std::sin(phase);
  double sum = 0.0;
  for (int k = 1; k * hz < kHarmonicLimitHz; ++k) {
    switch (wave) {
      case Wave::Square:
        if (k % 2 == 1) sum += std::sin(k * phase) / k;
        break;
      case Wave::Saw:
        sum += std::sin(k * phase) / k;
        break;
      case Wave::Triangle:
        if (k % 2 == 1) sum += ((k / 2) % 2 == 0 ? 1.0 : -1.0) * std::sin(k * phase) / (k * k);
        break;
      case Wave::Sine:
        break;
    }
  }
  // Scale each shape to roughly unit peak.
  switch (wave) {
    case Wave::Square:
      return sum * 4.0 / std::numbers::pi;
    case Wave::Saw:
      return sum * 2.0 / std::numbers::pi;
    case Wave::Triangle:
      return sum * 8.0 / (std::numbers::pi * std::numbers::pi);
    case Wave::Sine:
      break;
  }
  return sum;
}

}  // namespace

std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Rng::uniform() {
  // 53 random bits fill a double's mantissa exactly.
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::size_t framesIn(double seconds) {
  return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kSampleRate));
}

Buffer noise(double seconds, Rng& rng) {
  Buffer out(framesIn(seconds));
  for (double& s : out)
    s = rng.range(-1.0, 1.0);
  return out;
}

Buffer oscillator(double seconds, const std::function<double(double)>& hz, Wave wave) {
  Buffer out(framesIn(seconds));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double f = hz(static_cast<double>(i) / kSampleRate);
    out[i] = waveSample(wave, phase, f);
    phase = std::fmod(phase + kTwoPi * f / kSampleRate, kTwoPi);
  }
  return out;
}

Buffer sweep(double seconds, double startHz, double endHz, Wave wave) {
  const double ratio = endHz / startHz;
  return oscillator(
      seconds, [=](double t) { return startHz * std::pow(ratio, t / seconds); }, wave);
}

Buffer pluck(double seconds, double hz, double damping, Rng& rng) {
  const auto period = static_cast<std::size_t>(std::max(2.0, std::round(kSampleRate / hz)));
  Buffer line(period);
  for (double& s : line)
    s = rng.range(-1.0, 1.0);
  Buffer out(framesIn(seconds));
  std::size_t head = 0;
  for (double& s : out) {
    const std::size_t next = (head + 1) % period;
    s = line[head];
    // Averaging neighbours is the string's low-pass; damping is its loss per pass.
    line[head] = damping * 0.5 * (line[head] + line[next]);
    head = next;
  }
  return out;
}

void lowpass(Buffer& buffer, double cutoffHz) {
  const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
  double state = 0.0;
  for (double& s : buffer) {
    state += a * (s - state);
    s = state;
  }
}

void highpass(Buffer& buffer, double cutoffHz) {
  const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
  double low = 0.0;
  for (double& s : buffer) {
    low += a * (s - low);
    s -= low;
  }
}

void bandpass(Buffer& buffer, double startHz, double endHz, double q) {
  // Biquad band-pass (0 dB peak) with coefficients recomputed per sample as the centre glides.
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  const double n = static_cast<double>(std::max<std::size_t>(1, buffer.size() - 1));
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const double centre = startHz * std::pow(endHz / startHz, static_cast<double>(i) / n);
    const double w = kTwoPi * std::min(centre, 0.45 * kSampleRate) / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0;
    const double b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w) / a0;
    const double a2 = (1.0 - alpha) / a0;
    const double x0 = buffer[i];
    const double y0 = b0 * x0 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x0;
    y2 = y1;
    y1 = y0;
    buffer[i] = y0;
  }
}

void envelopeDecay(Buffer& buffer, double attackSeconds, double decaySeconds) {
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double gain =
        t < attackSeconds ? t / attackSeconds : std::exp(-(t - attackSeconds) / decaySeconds);
    buffer[i] *= gain;
  }
}

void envelopeHold(Buffer& buffer, double attackSeconds, double holdSeconds, double releaseSeconds) {
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double gain = 0.0;
    if (t < attackSeconds) {
      gain = t / attackSeconds;
    } else if (t < attackSeconds + holdSeconds) {
      gain = 1.0;
    } else if (t < attackSeconds + holdSeconds + releaseSeconds) {
      gain = 1.0 - (t - attackSeconds - holdSeconds) / releaseSeconds;
    }
    buffer[i] *= gain;
  }
}

void fadeOut(Buffer& buffer, double seconds) {
  const std::size_t count = std::min(buffer.size(), std::max<std::size_t>(1, framesIn(seconds)));
  const std::size_t start = buffer.size() - count;
  for (std::size_t i = 0; i < count; ++i) {
    buffer[start + i] *= 1.0 - static_cast<double>(i + 1) / static_cast<double>(count);
  }
}

void mixInto(Buffer& target, const Buffer& source, double gain, double atSeconds) {
  const std::size_t offset = framesIn(atSeconds);
  if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.0);
  for (std::size_t i = 0; i < source.size(); ++i)
    target[offset + i] += source[i] * gain;
}

void normalize(Buffer& buffer, double peak) {
  double largest = 0.0;
  for (double s : buffer)
    largest = std::max(largest, std::fabs(s));
  if (largest == 0.0) return;
  for (double& s : buffer)
    s *= peak / largest;
}

std::vector<std::int16_t> toPcm16(const Buffer& buffer) {
  std::vector<std::int16_t> out(buffer.size());
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const double scaled = std::clamp(std::round(buffer[i] * 32767.0), -32768.0, 32767.0);
    out[i] = static_cast<std::int16_t>(scaled);
  }
  return out;
}

}  // namespace sfxgen

#include "tools/sfxgen/Sounds.h"

#include <cmath>

namespace sfxgen {

namespace {

// Equal-tempered note frequencies, Hz.
constexpr double kC4 = 261.63, kEb4 = 311.13, kG4 = 392.00;
constexpr double kC5 = 523.25, kE5 = 659.25, kG5 = 783.99, kC6 = 1046.50, kE6 = 1318.51;

// A short band of noise with a decaying envelope: the building block of hits and steps.
Buffer burst(Rng& rng, double seconds, double lowHz, double highHz, double q, double attack,
             double decay) {
  Buffer b = noise(seconds, rng);
  bandpass(b, lowHz, highHz, q);
  envelopeDecay(b, attack, decay);
  return b;
}

// A falling sine thump, the weight behind an impact.
Buffer thump(double seconds, double startHz, double endHz, double decay) {
  Buffer b = sweep(seconds, startHz, endHz);
  envelopeDecay(b, 0.002, decay);
  return b;
}

// A brass-like note: square and saw mixed, softened, with a short swell and release.
Buffer brass(double seconds, double hz, double release) {
  Buffer square = oscillator(
      seconds, [=](double) { return hz; }, Wave::Square);
  Buffer saw = oscillator(
      seconds, [=](double) { return hz; }, Wave::Saw);
  Buffer note;
  mixInto(note, square, 0.5);
  mixInto(note, saw, 0.5);
  lowpass(note, 2800.0);
  envelopeHold(note, 0.012, seconds - 0.012 - release, release);
  return note;
}

// A bell-like note: a sine with a quiet octave and a long decay.
Buffer bell(double seconds, double hz, double decay) {
  Buffer note = oscillator(
      seconds, [=](double) { return hz; }, Wave::Sine);
  mixInto(note,
          oscillator(
              seconds, [=](double) { return 2.0 * hz; }, Wave::Sine),
          0.35);
  mixInto(note,
          oscillator(
              seconds, [=](double) { return 3.01 * hz; }, Wave::Sine),
          0.12);
  envelopeDecay(note, 0.004, decay);
  return note;
}

Buffer attackSword(Rng& rng) {
  Buffer out;
  // The swing: noise whose band rises as the blade speeds up.
  Buffer swish = noise(0.2, rng);
  bandpass(swish, 600.0, 3500.0, 1.4);
  envelopeHold(swish, 0.12, 0.0, 0.08);
  mixInto(out, swish, 0.6);
  // Blade on blade: inharmonic partials ringing down, each faster than the one below.
  const double partials[][3] = {
      // Hz,  level, decay s
      {1180.0, 1.00, 0.18}, {2650.0, 0.60, 0.12}, {3920.0, 0.45, 0.09},
      {5310.0, 0.30, 0.07}, {6970.0, 0.20, 0.05},
  };
  for (const auto& p : partials) {
    Buffer ring = oscillator(
        0.4, [=](double) { return p[0]; }, Wave::Sine);
    envelopeDecay(ring, 0.001, p[2]);
    mixInto(out, ring, 0.35 * p[1], 0.14);
  }
  Buffer click = noise(0.01, rng);
  highpass(click, 2000.0);
  envelopeDecay(click, 0.0005, 0.002);
  mixInto(out, click, 0.8, 0.14);
  return out;
}

Buffer attackBlunt(Rng& rng) {
  Buffer out;
  mixInto(out, thump(0.35, 150.0, 45.0, 0.08), 1.0);
  Buffer body = noise(0.3, rng);
  lowpass(body, 800.0);
  envelopeDecay(body, 0.001, 0.03);
  mixInto(out, body, 1.2);
  mixInto(out, burst(rng, 0.1, 1200.0, 1200.0, 1.5, 0.0005, 0.015), 0.5);
  return out;
}

Buffer run(Rng& rng) {
  Buffer out(framesIn(1.0), 0.0);
  for (int step = 0; step < 4; ++step) {
    // Left and right feet land a little differently; the jitter keeps the rhythm human.
    const double at = 0.02 + 0.24 * step + rng.range(-0.012, 0.012);
    const double level = step % 2 == 0 ? 1.0 : 0.8;
    const double band = rng.range(300.0, 500.0);
    mixInto(out, burst(rng, 0.16, band, band * 0.8, 0.9, 0.003, 0.035), level, at);
    Buffer grit = noise(0.08, rng);
    highpass(grit, 3000.0);
    envelopeDecay(grit, 0.002, 0.02);
    mixInto(out, grit, 0.25 * level, at + 0.004);
    mixInto(out, thump(0.12, 90.0, 60.0, 0.03), 0.6 * level, at);
  }
  out.resize(framesIn(1.0));
  return out;
}

Buffer arrowRelease(Rng& rng) {
  Buffer out;
  Buffer string = pluck(0.4, 98.0, 0.996, rng);
  lowpass(string, 2500.0);
  envelopeDecay(string, 0.001, 0.12);
  mixInto(out, string, 1.0);
  // The arrow leaving: a falling whistle of air.
  Buffer air = noise(0.2, rng);
  highpass(air, 1500.0);
  bandpass(air, 4000.0, 1500.0, 2.0);
  envelopeHold(air, 0.03, 0.02, 0.15);
  mixInto(out, air, 1.5, 0.02);
  return out;
}

Buffer arrowHit(Rng& rng) {
  Buffer out;
  mixInto(out, burst(rng, 0.2, 350.0, 350.0, 1.2, 0.0005, 0.04), 1.0);
  mixInto(out, thump(0.25, 220.0, 110.0, 0.05), 0.7);
  // The shaft quivering in the wood.
  mixInto(out, burst(rng, 0.3, 900.0, 900.0, 8.0, 0.002, 0.08), 1.0, 0.005);
  return out;
}

Buffer death(Rng& rng) {
  Buffer out;
  // A falling groan with a slow wobble.
  Buffer voice = oscillator(
      0.9,
      [](double t) {
        const double glide = 200.0 * std::pow(90.0 / 200.0, t / 0.9);
        return glide * (1.0 + 0.03 * std::sin(2.0 * 3.14159265358979 * 5.5 * t));
      },
      Wave::Saw);
  Buffer formant = voice;
  lowpass(voice, 1200.0);
  bandpass(formant, 700.0, 500.0, 3.0);
  mixInto(voice, formant, 1.5);
  envelopeHold(voice, 0.04, 0.45, 0.4);
  mixInto(out, voice, 0.6, 0.05);
  // The body hitting the ground.
  mixInto(out, thump(0.2, 120.0, 50.0, 0.05), 0.8);
  Buffer dust = noise(0.15, rng);
  lowpass(dust, 600.0);
  envelopeDecay(dust, 0.001, 0.03);
  mixInto(out, dust, 0.8);
  out.resize(framesIn(0.95), 0.0);
  return out;
}

Buffer uiClick(Rng& rng) {
  Buffer out;
  Buffer blip = oscillator(
      0.06, [](double) { return 1500.0; }, Wave::Sine);
  envelopeDecay(blip, 0.0005, 0.012);
  mixInto(out, blip, 1.0);
  Buffer tick = noise(0.004, rng);
  highpass(tick, 3000.0);
  envelopeDecay(tick, 0.0002, 0.001);
  mixInto(out, tick, 0.6);
  return out;
}

Buffer victory(Rng&) {
  Buffer out;
  // A rising call, then the chord it lands on.
  const double call[] = {kG4, kC5, kE5, kG5};
  for (int i = 0; i < 4; ++i)
    mixInto(out, brass(0.14, call[i], 0.03), 0.5, 0.11 * i);
  for (double hz : {kC5, kE5, kG5, kC6})
    mixInto(out, brass(0.66, hz, 0.35), 0.3, 0.44);
  return out;
}

Buffer defeat(Rng&) {
  Buffer out;
  // Three falling notes, the last sagging flat as it dies away.
  const double notes[] = {kG4, kEb4};
  for (int i = 0; i < 2; ++i) {
    Buffer note = oscillator(
        0.24, [=](double) { return notes[i]; }, Wave::Triangle);
    envelopeHold(note, 0.02, 0.14, 0.08);
    mixInto(out, note, 0.8, 0.22 * i);
  }
  Buffer last = oscillator(
      0.66, [](double t) { return kC4 * std::pow(0.94, t / 0.66); }, Wave::Saw);
  lowpass(last, 900.0);
  envelopeHold(last, 0.03, 0.2, 0.43);
  mixInto(out, last, 1.0, 0.44);
  return out;
}

Buffer levelUp(Rng& rng) {
  Buffer out;
  const double notes[] = {kC5, kE5, kG5, kC6, kE6};
  for (int i = 0; i < 5; ++i)
    mixInto(out, bell(0.5, notes[i], 0.18), 0.4, 0.07 * i);
  // A soft sparkle over the top.
  Buffer sparkle = noise(0.5, rng);
  bandpass(sparkle, 6000.0, 9000.0, 4.0);
  envelopeHold(sparkle, 0.1, 0.1, 0.3);
  mixInto(out, sparkle, 0.5, 0.2);
  out.resize(framesIn(0.8), 0.0);
  return out;
}

// Removes any DC, closes the tail without a click and sets the level.
Buffer finish(Buffer b, double peak) {
  highpass(b, 25.0);
  fadeOut(b, 0.005);
  normalize(b, peak);
  return b;
}

}  // namespace

std::vector<Sound> makeSounds() {
  struct Recipe {
    const char* fileName;
    Buffer (*make)(Rng&);
    double peak;  // linear; frequent sounds sit lower so a battle does not roar
    std::uint64_t seed;
  };
  const Recipe recipes[] = {
      {"attack_sword.wav", attackSword, 0.80, 101},
      {"attack_blunt.wav", attackBlunt, 0.85, 102},
      {"run.wav", run, 0.65, 103},
      {"arrow_release.wav", arrowRelease, 0.75, 104},
      {"arrow_hit.wav", arrowHit, 0.80, 105},
      {"death.wav", death, 0.80, 106},
      {"ui_click.wav", uiClick, 0.60, 107},
      {"victory.wav", victory, 0.85, 108},
      {"defeat.wav", defeat, 0.80, 109},
      {"level_up.wav", levelUp, 0.80, 110},
  };
  std::vector<Sound> sounds;
  for (const Recipe& r : recipes) {
    Rng rng(r.seed);
    sounds.push_back({r.fileName, finish(r.make(rng), r.peak)});
  }
  return sounds;
}

}  // namespace sfxgen

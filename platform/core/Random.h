#pragma once
// The engine's one random generator. Seeded, so a run with the same seed and input is the same run.

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace platform {

/// Seeded engine random numbers.
class Random {
 public:
  /// Restarts the sequence from `seed`.
  static void setSeed(uint32_t seed) { engine().seed(seed); }
  /// Uniform float in [min, max], both bounds included.
  static float range(float min, float max) {
    const uint32_t bits = static_cast<uint32_t>(engine()() >> 8);  // 24 random bits
    const float unit = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
    return min + (max - min) * unit;
  }
  /// Uniform int in [min, max) (max excluded); returns min when the range is empty.
  static int rangeInt(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(engine()() % span));
  }
  /// Uniform float in [0, 1].
  static float value() { return range(0.0f, 1.0f); }
  /// The generator's whole state as text (a saved replay restarts from exactly here).
  static std::string state() {
    std::ostringstream out;
    out << engine();
    return out.str();
  }
  /// Restores a state from state(); false (and the generator unchanged) when the text is not one.
  static bool setState(const std::string& text) {
    std::istringstream in(text);
    std::mt19937 restored;
    if (!(in >> restored)) return false;
    engine() = restored;
    return true;
  }

 private:
  static std::mt19937& engine() {
    static std::mt19937 generator(12345u);
    return generator;
  }
};

}  // namespace platform

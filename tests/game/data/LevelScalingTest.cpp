#include "game/data/LevelScaling.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace game {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Distance in representable floats between two finite floats of the same sign.
std::int64_t ulpDistance(float a, float b) {
  return std::abs(std::int64_t{std::bit_cast<std::int32_t>(a)} -
                  std::int64_t{std::bit_cast<std::int32_t>(b)});
}

// The C library's exact conversions as a second opinion: printf rounds the float to 7 significant
// digits (ties to even), the product is formed as decimal text, strtof picks the nearest float.
float libcScaled(float power, int level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6e", static_cast<double>(power));  // "-d.dddddde±x"
  std::string digits(text);
  const auto e = digits.find('e');
  const int exponent = std::atoi(digits.c_str() + e + 1) - 6;
  digits.erase(e);
  digits.erase(digits.find('.'), 1);
  const long long product = std::stoll(digits) * (100 + 4LL * level);
  const std::string decimal = std::to_string(product) + "e" + std::to_string(exponent - 2);
  return std::strtof(decimal.c_str(), nullptr);
}

TEST(LevelScaling, EdgeCases) {
  struct Case {
    float power;
    int level;
    float powerScaled;  // power × (1 + level / 25), nearest float of the exact decimal
    float speedScaled;  // the same clamped to 0…10
  };
  const Case cases[] = {
      // power   level  power scaled  speed scaled
      {10.0f, 0, 10.0f, 10.0f},  // level 0 leaves the base value
      {100.0f, 0, 100.0f, 10.0f},  {3.5f, 0, 3.5f, 3.5f},
      {10.0f, 5, 12.0f, 10.0f},     // damage 10 at level 5
      {100.0f, 25, 200.0f, 10.0f},  // health 100 at level 25 doubles
      {3.5f, 10, 4.9f, 4.9f},       // speed 3.5 at level 10
      {8.0f, 10, 11.2f, 10.0f},     // speed 8 at level 10 is clamped
      {12.0f, 0, 12.0f, 10.0f},     // above 10 is clamped even at level 0
      {10.0f, 0, 10.0f, 10.0f},     // 10 itself is inside the range
      {-2.0f, 0, -2.0f, 0.0f},      // below 0 is clamped to 0
      {0.0f, 40, 0.0f, 0.0f},      {5.0f, 200, 45.0f, 10.0f},  // no upper bound on the level
      {2.0f, -25, 0.0f, 0.0f},                                 // a level of -25 cancels the base
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.power << " at level " << c.level);
    EXPECT_EQ(LevelScaling::calculatePowerwitLevel(c.power, c.level), c.powerScaled);
    EXPECT_EQ(LevelScaling::calculateSpeedwitLevel(c.power, c.level), c.speedScaled);
  }
}

TEST(LevelScaling, WorksInDecimalNotInFloat) {
  // The expected floats are the compiler's nearest float to the exact decimal result; plain float
  // arithmetic misses each of these by one ulp.
  struct Case {
    float power;
    int level;
    float expected;
  };
  const Case cases[] = {
      {2.2f, 50, 6.6f},
      {0.1f, 5, 0.12f},
      {0.1f, 29, 0.216f},
      {0.2f, 17, 0.336f},
      // The base is rounded to 7 significant digits first, ties to even.
      {1234567.5f, 0, 1234568.0f},
      {1234568.5f, 0, 1234568.0f},
      {16777215.0f, 0, 16777220.0f},
      {16777213.0f, 0, 16777210.0f},
      {1.0000005f, 25, 2.0f},  // 1.00000047… rounds to 1.000000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.power << " at level " << c.level);
    EXPECT_EQ(LevelScaling::calculatePowerwitLevel(c.power, c.level), c.expected);
  }
}

TEST(LevelScaling, NonFiniteAndExtremeValues) {
  EXPECT_TRUE(std::isnan(LevelScaling::calculatePowerwitLevel(NAN, 3)));
  EXPECT_TRUE(std::isnan(LevelScaling::calculateSpeedwitLevel(NAN, 3)));
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(kInf, 3), kInf);
  EXPECT_EQ(LevelScaling::calculateSpeedwitLevel(kInf, 3), 10.0f);
  // Past the largest float the result is infinite, as nearest rounding requires.
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(std::numeric_limits<float>::max(), 25), kInf);
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(-std::numeric_limits<float>::max(), 25), -kInf);
  // The smallest subnormal is 1.401298e-45 in 7 digits; doubled it is nearest to 2 × itself.
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(tiny, 25), 2 * tiny);
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(tiny, 0), tiny);
  // 0.52 of it is just above half the smallest subnormal and rounds up; 0.48 rounds to 0.
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(tiny, -12), tiny);
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(tiny, -13), 0.0f);
  // 1 + 2147483647 / 25 = 85899346.88: the level arithmetic does not overflow.
  EXPECT_EQ(LevelScaling::calculatePowerwitLevel(1.0f, std::numeric_limits<int>::max()),
            85899346.88f);
}

TEST(LevelScaling, MatchesDoubleArithmeticWithinOneUlpForShortDecimals) {
  // Template values are short decimals such as 3.5 or 120.25; for them double arithmetic agrees.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> significand(1, 99999);
  std::uniform_int_distribution<int> decimals(0, 4);
  std::uniform_int_distribution<int> level(0, 200);
  for (int i = 0; i < 5000; ++i) {
    const std::string text =
        std::to_string(significand(random)) + "e-" + std::to_string(decimals(random));
    const float power = std::strtof(text.c_str(), nullptr);
    const int l = level(random);
    const auto reference =
        static_cast<float>(static_cast<double>(power) + static_cast<double>(power) * (l / 25.0));
    const float scaled = LevelScaling::calculatePowerwitLevel(power, l);
    ASSERT_LE(ulpDistance(scaled, reference), 1) << text << " at level " << l;
  }
}

TEST(LevelScaling, MatchesTheCLibraryOnAnyFloat) {
  // Every finite float, normal or subnormal, tiny to huge, and levels far outside the game's range.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<int> gameLevel(-30, 300);
  std::uniform_int_distribution<int> anyLevel(std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
  for (int i = 0; i < 5000; ++i) {
    const float power = std::bit_cast<float>(bits(random));
    if (!std::isfinite(power)) continue;
    const int l = i % 4 == 0 ? anyLevel(random) : gameLevel(random);
    const float expected = libcScaled(power, l);
    const float scaled = LevelScaling::calculatePowerwitLevel(power, l);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(scaled) == std::bit_cast<std::uint32_t>(expected) ||
                  (scaled == 0.0f && expected == 0.0f),
              true)
        << std::hexfloat << power << " at level " << l << ": " << scaled << " vs " << expected;
  }
}

}  // namespace
}  // namespace game

#include "game/data/LevelScaling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace game {

namespace {

// Unsigned integer of up to 512 bits, 32-bit limbs, least significant first, no leading zero limbs.
// Exact conversions between floats and decimals need at most about 370 bits (2^24 × 5^149); the
// fixed size keeps the arithmetic free of allocations.
class BigUint {
 public:
  explicit BigUint(std::uint64_t value) {
    for (; value != 0; value >>= 32)
      push(static_cast<std::uint32_t>(value));
  }

  bool isZero() const { return size_ == 0; }
  int bitLength() const {
    if (size_ == 0) return 0;
    return 32 * static_cast<int>(size_) - std::countl_zero(limbs_[size_ - 1]);
  }
  // Only for values below 2^64.
  std::uint64_t toU64() const {
    assert(size_ <= 2);
    std::uint64_t value = 0;
    for (std::size_t i = size_; i-- > 0;)
      value = (value << 32) | limbs_[i];
    return value;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
    trim();
  }

  // Divides in place; returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }

  void shiftLeft(int bits) {
    if (isZero() || bits == 0) return;
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < size_; ++i) {
        const std::uint32_t next = limbs_[i] >> (32 - rest);
        limbs_[i] = (limbs_[i] << rest) | carry;
        carry = next;
      }
      if (carry != 0) push(carry);
    }
    if (words == 0) return;
    assert(size_ + words <= kLimbs);
    std::copy_backward(limbs_.begin(), limbs_.begin() + size_, limbs_.begin() + size_ + words);
    std::fill_n(limbs_.begin(), words, 0);
    size_ += words;
  }

  // Requires *this >= other.
  void subtract(const BigUint& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::int64_t difference = std::int64_t{limbs_[i]} - borrow;
      if (i < other.size_) difference -= other.limbs_[i];
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
  }

  friend int compare(const BigUint& a, const BigUint& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr std::size_t kLimbs = 16;

  void push(std::uint32_t limb) {
    assert(size_ < kLimbs);
    limbs_[size_++] = limb;
  }
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0)
      --size_;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  std::size_t size_ = 0;
};

constexpr std::uint32_t kNineDigits = 1'000'000'000;

// value × base^exponent, in as few limb passes as fit 32 bits (base 5 or 10).
void multiplyByPower(BigUint& value, std::uint32_t base, int exponent) {
  std::uint32_t chunk = 1;
  int chunkExponent = 0;
  while (std::uint64_t{chunk} * base <= 0xFFFFFFFFu) {
    chunk *= base;
    ++chunkExponent;
  }
  for (; exponent >= chunkExponent; exponent -= chunkExponent)
    value.multiply(chunk);
  for (; exponent > 0; --exponent)
    value.multiply(base);
}

// mantissa × 10^exponent.
struct Decimal {
  std::int64_t mantissa = 0;
  int exponent = 0;
};

constexpr std::uint32_t kSevenDigitLimit = 10'000'000;
constexpr int kFloatMantissaBits = 24;
constexpr int kMinFloatExponent = -149;  // of the last mantissa bit of the smallest subnormal
constexpr int kMaxFloatExponent = 104;   // of the last mantissa bit of the largest finite float

// The decimal of at most 7 significant digits nearest to a finite float, ties to even.
Decimal toSevenDigits(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t significand = bits & 0x7FFFFF;
  int binaryExponent = kMinFloatExponent;
  if (biasedExponent != 0) {
    significand |= 0x800000;
    binaryExponent = biasedExponent - 150;
  }
  if (significand == 0) return {};

  // The float's exact decimal: m × 2^e, and for e < 0 that is m × 5^-e × 10^e.
  BigUint digits(significand);
  int exponent = 0;
  if (binaryExponent >= 0) {
    digits.shiftLeft(binaryExponent);
  } else {
    multiplyByPower(digits, 5, -binaryExponent);
    exponent = binaryExponent;
  }

  // Drop digits beyond the seventh, remembering the first dropped one and whether any other was
  // not zero. Nine at a time while there are surely more than sixteen digits.
  const BigUint limit(kSevenDigitLimit);
  std::uint32_t roundDigit = 0;
  bool sticky = false;
  while (compare(digits, limit) >= 0) {
    const bool many = digits.bitLength() > 54;  // 2^54 > 10^16
    const std::uint32_t dropped = many ? kNineDigits : 10;
    const std::uint32_t remainder = digits.divide(dropped);
    sticky = sticky || roundDigit != 0 || remainder % (dropped / 10) != 0;
    roundDigit = remainder / (dropped / 10);
    exponent += many ? 9 : 1;
  }
  std::uint64_t mantissa = digits.toU64();
  if (roundDigit > 5 || (roundDigit == 5 && (sticky || (mantissa & 1) != 0))) {
    if (++mantissa == kSevenDigitLimit) {
      mantissa = kSevenDigitLimit / 10;
      ++exponent;
    }
  }
  const auto signedMantissa = static_cast<std::int64_t>(mantissa);
  return {negative ? -signedMantissa : signedMantissa, exponent};
}

// floor(numerator / divisor) for a quotient below 2^25; numerator keeps the remainder.
std::uint32_t divideSmallQuotient(BigUint& numerator, const BigUint& divisor) {
  std::uint32_t quotient = 0;
  for (int bit = kFloatMantissaBits; bit >= 0; --bit) {
    BigUint shifted = divisor;
    shifted.shiftLeft(bit);
    if (compare(numerator, shifted) >= 0) {
      numerator.subtract(shifted);
      quotient |= std::uint32_t{1} << bit;
    }
  }
  return quotient;
}

// The float nearest to a decimal, ties to even; beyond the largest float it is infinite.
float toNearestFloat(Decimal value) {
  if (value.mantissa == 0) return 0.0f;
  const bool negative = value.mantissa < 0;
  // |mantissa| stays far below 2^63, so the negation cannot overflow.
  BigUint numerator(static_cast<std::uint64_t>(negative ? -value.mantissa : value.mantissa));
  BigUint denominator(1);
  multiplyByPower(value.exponent > 0 ? numerator : denominator, 10, std::abs(value.exponent));

  // Find the exponent b of the last mantissa bit: numerator / (denominator × 2^b) in [2^23, 2^24),
  // or b = -149 for subnormals.
  int exponent = numerator.bitLength() - denominator.bitLength() - kFloatMantissaBits;
  std::uint32_t quotient = 0;
  BigUint remainder(0);
  BigUint divisor(0);
  for (;;) {
    exponent = std::max(exponent, kMinFloatExponent);
    remainder = numerator;
    divisor = denominator;
    if (exponent >= 0) {
      divisor.shiftLeft(exponent);
    } else {
      remainder.shiftLeft(-exponent);
    }
    quotient = divideSmallQuotient(remainder, divisor);
    if (quotient < (std::uint32_t{1} << kFloatMantissaBits)) break;
    ++exponent;
  }

  remainder.shiftLeft(1);
  const int half = compare(remainder, divisor);
  if (half > 0 || (half == 0 && (quotient & 1) != 0)) {
    if (++quotient == (std::uint32_t{1} << kFloatMantissaBits)) {
      quotient >>= 1;
      ++exponent;
    }
  }
  if (exponent > kMaxFloatExponent) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  // quotient has at most 24 bits, so both the conversion and the scaling are exact.
  const float magnitude = std::ldexp(static_cast<float>(quotient), exponent);
  return negative ? -magnitude : magnitude;
}

}  // namespace

float LevelScaling::calculatePowerwitLevel(float power, int level) {
  // 1 + level / 25 = (100 + 4 × level) / 100, exact in decimal.
  const std::int64_t hundredths = 100 + 4 * std::int64_t{level};
  // No decimal form: scale as a float would (infinity × 0 is NaN).
  if (!std::isfinite(power)) return power * static_cast<float>(hundredths);

  const Decimal base = toSevenDigits(power);
  // |mantissa| < 10^7 and |hundredths| < 2^34: the product fits in 64 bits.
  return toNearestFloat({base.mantissa * hundredths, base.exponent - 2});
}

float LevelScaling::calculateSpeedwitLevel(float power, int level) {
  const float speed = calculatePowerwitLevel(power, level);
  if (std::isnan(speed)) return speed;
  return std::clamp(speed, 0.0f, 10.0f);
}

std::string LevelScaling::text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

}  // namespace game

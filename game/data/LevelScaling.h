#pragma once
// Troop level scaling: every level adds 4 % of the base value (level 25 doubles it), worked out in
// decimal so that a base of 3.5 at level 10 gives exactly the float nearest 4.9.

#include <string>

namespace game {

/// The two level formulas shared by the placement controllers, the shop, the menu and the
/// statistics, so that what is shown is what fights.
class LevelScaling {
 public:
  /// power × (1 + level / 25): power rounded to the nearest decimal of 7 significant digits (ties
  /// to even), multiplied exactly in decimal, rounded to the nearest float. No bound, no rounding
  /// to whole numbers; NaN and infinities are scaled as floats.
  static float calculatePowerwitLevel(float power, int level);
  /// calculatePowerwitLevel(power, level) clamped to 0…10 (a NaN stays NaN).
  static float calculateSpeedwitLevel(float power, int level);
  /// A value as the stats views print it: up to 7 significant digits (every float the scaling
  /// rounds to), no trailing zeros ("12", "4.9", "10.4").
  static std::string text(float value);
};

}  // namespace game

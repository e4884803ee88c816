#pragma once
// The translucent copy of the selected troop that follows the pointer, the coloured indicator tile
// under it, and the erase cursor (a tile without its first part). Shared by the placement
// controllers.

#include "platform/core/Math.h"

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace game {

/// Makes and paints demo characters and indicator tiles.
class DemoCharacter {
 public:
  DemoCharacter() = delete;

  /// Name of every demo character.
  static constexpr const char* kName = "demo";
  /// Name of the indicator tile under a demo character (the template is named "Indicator").
  static constexpr const char* kTileName = "Indicator(Clone)";

  /// A copy of the indicator template scaled (2, 0.1, 2), every renderer unlit in `color`; the
  /// erase cursor (`eraseCursor`) loses its first child.
  static platform::GameObject& newTile(platform::Scene& scene,
                                       const platform::GameObject& indicator,
                                       const platform::Color& color, bool eraseCursor);
  /// An inert, untagged copy of `unitTemplate` named "demo", every material unlit and translucent
  /// ((r + g + b) / 3 × alpha).
  static platform::GameObject& make(platform::Scene& scene,
                                    const platform::GameObject& unitTemplate, float alpha);
  /// Puts an indicator tile under a demo character, keeping the tile's local values.
  static void attachTile(platform::GameObject& demo, platform::GameObject& tile);
  /// Sets every renderer of `root` and its children to the unlit shader in `color`.
  static void paint(platform::GameObject& root, const platform::Color& color);
  /// Paints the demo character's indicator tile (its direct child "Indicator(Clone)").
  static void paintTile(platform::GameObject& demo, const platform::Color& color);
  /// Local angles (current x, `yawDegrees`, current z).
  static void updateRotation(platform::GameObject& unit, int yawDegrees);
  /// Clears the animator flag "Start" of a demo character that got it set (it stays idle).
  static void keepIdle(platform::GameObject& demo);
};

}  // namespace game

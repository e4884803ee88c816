#pragma once
// Physics and render layers of the battle. Unit capsules never need contacts with the ground (the
// navigation keeps them on it), and those pairs would dominate the physics step. Units and the
// arrows stuck in them live in the physics' crowd grid rather than in Bullet.

namespace platform {
class Scene;
}

namespace game {

inline constexpr int kGroundLayer = 0;
inline constexpr int kUnitLayer = 8;
inline constexpr int kArrowLayer = 9;
inline constexpr int kEffectLayer = 10;

/// Sets which battle layers make contacts in `scene`, and which of them are crowd layers.
void configureBattleLayers(platform::Scene& scene);

}  // namespace game

#pragma once
// A self-playing battle of N against N mixed troops in the "Battlefield" scene, for players who
// want to watch a big fight (`ironfield --battle N`) and for the battle benchmark, which builds it
// the same way: the scene file is read, staged for N and built by the scene loader.

#include <memory>

#include "platform/core/FieldCodec.h"

namespace platform {
class Scene;
}

namespace game {

/// The scene a staged battle is fought in.
inline constexpr const char* kStagedBattleScene = "Battlefield";

/// Rewrites a battlefield scene document for `perSide` units a side: the ground (7·√N world
/// units across, at least 120), its walk area and the camera grow with the armies, and the
/// scene's BattleDemo fields two formations of four troops in turn, 2 units apart, 1.5·√N per
/// row (at least 10), whose fronts start 20 units apart.
void stageBattle(platform::Json& document, int perSide);

/// kStagedBattleScene staged for `perSide`, built as the scene loader builds every scene file;
/// throws platform::SceneLoadError.
std::unique_ptr<platform::Scene> loadStagedBattle(int perSide);

/// From now on the scene manager builds kStagedBattleScene staged for `perSide`; other scenes
/// load from their files as before.
void installStagedBattleLoader(int perSide);

}  // namespace game

#pragma once
// Ground and battle set-ups shared by the nav tests and the nav benchmark, so the benchmark
// measures the same kind of battle the tests check.

#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace platform::navscenes {

/// Square flat ground of `size` world units centred on the origin at height 0.
inline NavGeometry flatGround(float size) {
  NavGeometry g;
  const int cells = static_cast<int>(size / 4.0f);
  g.addHeightField({-size * 0.5f, 0.0f, -size * 0.5f}, cells, cells,
                   size / static_cast<float>(cells), [](float, float) { return 0.0f; });
  return g;
}

/// Rolling hills, at most about 25° steep, a few units high.
inline float hillHeight(float x, float z) {
  return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.06f) + 1.2f * std::sin(x * 0.13f + z * 0.09f);
}

/// Hilly ground from (0, 0) to (size, size), sampled every `spacing` units.
inline NavGeometry hillyGround(float size, float spacing = 1.0f) {
  NavGeometry g;
  const int cells = static_cast<int>(size / spacing);
  g.addHeightField({0.0f, 0.0f, 0.0f}, cells, cells, spacing, hillHeight);
  return g;
}

/// Two armies in grid formations (cells 2 units apart) on hillyGround(size), facing each other
/// along x. Like a unit, every soldier goes for the nearest soldier of the other army (chosen once:
/// nobody dies here) and sets its destination to the target's position every step.
struct Battle {
  std::unique_ptr<NavCrowd> crowd;
  std::vector<NavAgentHandle> soldiers;  // army A, then army B
  std::vector<int> targets;              // index into soldiers

  static Battle make(std::shared_ptr<const NavMesh> mesh, int perSide, float size,
                     const NavCrowdSettings& settings = {}) {
    Battle b;
    b.crowd = std::make_unique<NavCrowd>(std::move(mesh), settings);
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(perSide))));
    const float spacing = 2.0f;
    const float centerZ = size * 0.5f;
    const float frontGap = 12.0f;  // between the two front rows
    NavAgentParams params;
    params.speed = 3.5f;
    params.acceleration = 8.0f;
    params.stoppingDistance = 1.5f;
    for (int side = 0; side < 2; ++side) {
      const float front = size * 0.5f + (side == 0 ? -frontGap : frontGap) * 0.5f;
      const float back = side == 0 ? -spacing : spacing;
      for (int i = 0; i < perSide; ++i) {
        const int row = i / columns, column = i % columns;
        const float x = front + back * static_cast<float>(row);
        const float z = centerZ + (static_cast<float>(column) - (columns - 1) * 0.5f) * spacing;
        b.soldiers.push_back(b.crowd->addAgent({x, hillHeight(x, z), z}, params));
      }
    }
    std::vector<glm::vec3> at;
    for (NavAgentHandle h : b.soldiers)
      at.push_back(*b.crowd->position(h));
    for (int i = 0; i < 2 * perSide; ++i) {
      // Strictly nearer wins, so equal distances keep the first found, as units choose.
      const int first = i < perSide ? perSide : 0;
      int best = first;
      for (int j = first; j < first + perSide; ++j) {
        if (glm::distance(at[i], at[j]) < glm::distance(at[i], at[best])) best = j;
      }
      b.targets.push_back(best);
    }
    return b;
  }

  /// One physics step: every soldier re-aims at its target, then the crowd moves.
  void step(float dt) {
    for (size_t i = 0; i < soldiers.size(); ++i) {
      if (auto p = crowd->position(soldiers[static_cast<size_t>(targets[i])])) {
        crowd->setDestination(soldiers[i], *p);
      }
    }
    crowd->update(dt);
  }
};

}  // namespace platform::navscenes

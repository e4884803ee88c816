#pragma once
// A battle in a scene built in code: ground, walk area, camera, units from the real prefabs,
// stepped with fixed frames.

#include <string>

#include "app/HeadlessEngine.h"
#include "game/battle/BattleSetup.h"
#include "game/battle/Unit.h"
#include "game/battle/WalkArea.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"

namespace testing_support {

/// A headless engine for battles: game time from zero and `seed`, on the game's headless set-up.
inline void prepareBattleEngine(uint32_t seed) {
  platform::Time::reset();
  platform::Random::setSeed(seed);
  app::setUpHeadlessEngine("assets");
}

class BattleFixture {
 public:
  explicit BattleFixture(uint32_t seed = 1, game::BattlefieldDef def = {}) {
    prepareBattleEngine(seed);
    ground_ = &game::buildBattlefield(scene, def);
  }
  ~BattleFixture() { platform::PrefsStore::resetInstance(); }

  platform::GameObject& ground() { return *ground_; }

  /// A unit of `prefab` for `tag`'s side at (x, ground, z), facing `yaw` degrees.
  platform::GameObject& spawn(const std::string& prefab, float x, float z, const std::string& tag,
                              float yaw = 0.0f) {
    game::ArmyDef one;
    one.prefabs = {prefab};
    one.count = 1;
    one.center = {x, 0.0f, z};
    one.yaw = yaw;
    one.tag = tag;
    return *game::spawnArmy(scene, one).front();
  }
  game::Unit& unit(platform::GameObject& object) { return *object.getComponent<game::Unit>(); }
  /// Takes the walk area away: a unit without an opponent then stands where it is.
  void removeWalkAreas() {
    for (auto* area : scene.findObjectsOfType<game::WalkArea>())
      scene.destroy(&area->gameObject());
  }

  /// Runs frames of 1/60 s for `seconds` of real time.
  void simulate(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i)
      loop.frame(scene, 1.0f / 60.0f);
  }
  /// Runs until `done()` or `maxSeconds`; returns the simulated seconds.
  template <class F>
  float simulateUntil(F done, float maxSeconds) {
    int frames = 0;
    while (!done() && frames < static_cast<int>(maxSeconds * 60.0f)) {
      loop.frame(scene, 1.0f / 60.0f);
      ++frames;
    }
    return static_cast<float>(frames) / 60.0f;
  }

  platform::Scene scene{"Battle test"};
  platform::FrameLoop loop;

 private:
  platform::GameObject* ground_ = nullptr;
};

}  // namespace testing_support

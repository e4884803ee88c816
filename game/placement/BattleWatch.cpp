#include "game/placement/BattleWatch.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "game/battle/Unit.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/store/PrefsStore.h"

namespace game {

int BattleWatch::headCount(const platform::Scene& scene, const char* tag) {
  return scene.countWithTag(tag);
}

float BattleWatch::BattleStatus(int knights, int enemies) {
  return static_cast<float>(knights) / static_cast<float>(knights + enemies);
}

float BattleWatch::stepBattleBar(float fill, int knights, int enemies, float deltaSeconds) {
  if (knights + enemies == 0) return fill;
  const float target = BattleStatus(knights, enemies);
  if (fill < target) return std::min(fill + 0.1f * deltaSeconds, target);
  if (fill > target) return std::max(fill - 0.1f * deltaSeconds, target);
  return fill;
}

float BattleWatch::stepIdleBar(float fill, int knights, int enemies, float deltaSeconds) {
  if (knights == 0)
    fill -= 0.5f * deltaSeconds;
  else if (enemies == 0)
    fill += 0.5f * deltaSeconds;
  return std::clamp(fill, 0.0f, 1.0f);
}

std::optional<float> BattleWatch::speedOfOption(int option) {
  constexpr float kSpeeds[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
  if (option < 0 || option >= static_cast<int>(std::size(kSpeeds))) return std::nullopt;
  return kSpeeds[option];
}

void BattleWatch::applySpeedOption(int option) {
  if (const auto speed = speedOfOption(option)) platform::Time::timeScale = *speed;
  platform::Audio::setListenerVolume(platform::Time::timeScale == 0.0f ? 0.0f : 1.0f);
}

int BattleWatch::drawReward(int upperBound) {
  return platform::Random::rangeInt(kLowestReward, upperBound);
}

bool BattleWatch::unlockNextLevel(int levelIndex) {
  auto& store = platform::PrefsStore::instance();
  const int progress = readStoredInt(store, StoreKeys::kLevel);
  if (progress > levelIndex || progress >= kMaxProgressLevel) return false;
  store.setInt(StoreKeys::kLevel, progress + 1);
  return true;
}

int BattleWatch::removeUnitsNeverStarted(platform::Scene& scene) {
  int removed = 0;
  for (Unit* unit : scene.findObjectsOfType<Unit>()) {
    if (unit->enabled() || unit->gameObject().destroyRequested()) continue;
    scene.destroy(&unit->gameObject());
    spdlog::info("Find bad unit Destoy!");
    ++removed;
  }
  return removed;
}

}  // namespace game

#include "game/placement/BattleOutcome.h"

#include "game/data/StoreKeys.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/store/PrefsStore.h"

namespace game {

void BattleOutcome::record(bool victory, int gemsPaid) {
  Result result{victory, gemsPaid, {}};
  if (platform::Scene* scene = platform::SceneManager::instance().activeScene()) {
    if (BattleStats* stats = scene->findSystem<BattleStats>()) {
      stats->finish(platform::Time::time);
      result.stats = stats->report(platform::Time::time);
    }
  }
  last_ = std::move(result);
}

std::string BattleOutcome::statsText() {
  return last_ ? last_->stats.toText() : std::string();
}

std::string BattleOutcome::summary() {
  auto& store = platform::PrefsStore::instance();
  const char* outcome = !last_ ? "none" : last_->victory ? "victory" : "defeat";
  return std::string("outcome ") + outcome + ", gems paid " +
         std::to_string(last_ ? last_->gemsPaid : 0) + ", level " +
         std::to_string(store.getInt(StoreKeys::kLevel)) + ", playerGems " +
         std::to_string(store.getInt(StoreKeys::kPlayerGems));
}

}  // namespace game

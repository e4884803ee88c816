#include "game/placement/BattleOutcome.h"

#include "game/data/StoreKeys.h"
#include "platform/store/PrefsStore.h"

namespace game {

std::string BattleOutcome::summary() {
  auto& store = platform::PrefsStore::instance();
  const char* outcome = !last_ ? "none" : last_->victory ? "victory" : "defeat";
  return std::string("outcome ") + outcome + ", gems paid " +
         std::to_string(last_ ? last_->gemsPaid : 0) + ", level " +
         std::to_string(store.getInt(StoreKeys::kLevel)) + ", playerGems " +
         std::to_string(store.getInt(StoreKeys::kPlayerGems));
}

}  // namespace game

#include "game/rewards/PotionCounter.h"

#include <string>

#include "game/data/StoreKeys.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

void PotionCounter::onEnable() {
  refresh();
  platform::cancelInvokes(*this);
  platform::invokeRepeating(*this, kRefreshPeriod, kRefreshPeriod, [this] { refresh(); });
}

void PotionCounter::refresh() {
  const platform::PrefsStore& store = platform::PrefsStore::instance();
  if (auto* text = atkPotions.get())
    text->text = std::to_string(store.getInt(StoreKeys::kAtkPotions));
  if (auto* text = defPotions.get())
    text->text = std::to_string(store.getInt(StoreKeys::kDefPotions));
}

}  // namespace game

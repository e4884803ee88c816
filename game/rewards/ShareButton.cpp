#include "game/rewards/ShareButton.h"

#include "game/data/CrossSceneInformation.h"
#include "game/data/StoreKeys.h"
#include "platform/core/GameObject.h"
#include "platform/services/ShareSheet.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

void ShareButton::start() {
  platform::invokeRepeating(*this, 4.5f, 0.5f, [this] { checkRewardedShare(); });
}

void ShareButton::checkRewardedShare() {
  if (CrossSceneInformation::shared >= 2) gameObject().setActive(false);
}

void ShareButton::Share() {
  if (CrossSceneInformation::shared <= 2) AndShare();
  CrossSceneInformation::shared += 1;
}

void ShareButton::AndShare() {
  // The callback may come after this scene has closed: it touches only the store.
  platform::ShareSheet::instance().share(
      kSubject, kText, link, [](platform::ShareResult, const std::string&) { reward(); });
}

void ShareButton::reward() {
  platform::PrefsStore& store = platform::PrefsStore::instance();
  store.setInt(StoreKeys::kPlayerGems, store.getInt(StoreKeys::kPlayerGems) + kRewardGems);
}

}  // namespace game

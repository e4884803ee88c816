#include "game/rewards/RateReward.h"

#include "game/data/CrossSceneInformation.h"
#include "game/data/StoreKeys.h"
#include "platform/core/GameObject.h"
#include "platform/services/RatePopup.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

void RateReward::ForceShowPopup() {
  platform::PrefsStore& store = platform::PrefsStore::instance();
  if (store.hasKey(StoreKeys::kPlayerRewardReview)) return;
  if (!CrossSceneInformation::rated) {
    store.setInt(StoreKeys::kPlayerGems, store.getInt(StoreKeys::kPlayerGems) + kRewardGems);
    store.setInt(StoreKeys::kPlayerRewardReview, 1);
    platform::RatePopup::instance().showNow();
  }
  CrossSceneInformation::rated = true;
}

void RatedButtonView::start() {
  checkRewarded();
  platform::invokeRepeating(*this, 3.0f, 1.5f, [this] { checkRewarded(); });
}

void RatedButtonView::checkRewarded() {
  if (!platform::PrefsStore::instance().hasKey(StoreKeys::kPlayerRewardReview)) return;
  CrossSceneInformation::rated = true;
  gameObject().setActive(false);
}

}  // namespace game

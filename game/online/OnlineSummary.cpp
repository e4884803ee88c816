#include "game/online/OnlineSummary.h"

#include "game/data/StoreKeys.h"
#include "platform/store/PrefsStore.h"

namespace game {

std::string OnlineSummary::line() {
  const platform::PrefsStore& store = platform::PrefsStore::instance();
  return "online UserId " + store.getString(StoreKeys::kUserId) + ", userName " +
         store.getString(StoreKeys::kUserName);
}

}  // namespace game

#include "game/menu/PlayerGems.h"

#include <string>

#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

void showPlayerGems(platform::ui::Text* text) {
  platform::PrefsStore& store = platform::PrefsStore::instance();
  int gems = 0;
  if (store.hasKey(StoreKeys::kPlayerGems)) {
    gems = readStoredInt(store, StoreKeys::kPlayerGems);
  } else {
    store.setInt(StoreKeys::kPlayerGems, 0);
  }
  if (text) text->text = std::to_string(gems);
}

void PlayerGems::awake() {
  platform::invokeRepeating(*this, kFirstRefresh, kRefreshPeriod, [this] { GetPlayerGems(); });
}

void PlayerGems::GetPlayerGems() {
  showPlayerGems(playerGemsText.get());
}

}  // namespace game

#include "game/online/MenuOnline.h"

#include <memory>

#include <spdlog/spdlog.h>

#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "game/menu/Menu.h"
#include "game/menu/MenuSeams.h"
#include "game/online/OnlineDocuments.h"
#include "platform/services/OnlineServices.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

namespace {

// What the menu keeps in its `auth` handle: the service, its listener and the display name of the
// user last seen (the menu's `user` holds the account id).
struct MenuCloud {
  std::shared_ptr<platform::AuthService> service;
  platform::AuthService::ListenerId listener = 0;
  std::string displayName;

  ~MenuCloud() {
    if (service) service->removeStateChangedListener(listener);
  }
};

MenuCloud* cloudOf(Menu& menu) {
  return static_cast<MenuCloud*>(menu.auth.get());
}

}  // namespace

void MenuOnline::install() {
  MenuSeams::initializeCloud = &MenuOnline::InitializeCloud;
  MenuSeams::shutdownCloud = &MenuOnline::shutdownCloud;
  MenuSeams::writeCloudGemsLevelsPotions = &MenuOnline::writeCloudGemsLevelsPotions;
}

void MenuOnline::InitializeCloud(Menu& menu) {
  auto cloud = std::make_shared<MenuCloud>();
  cloud->service = platform::OnlineServices::authHandle();
  cloud->listener = cloud->service->addStateChangedListener([self = platform::Ref<Menu>(&menu)] {
    if (Menu* m = self.get()) MenuOnline::AuthStateChanged(*m);
  });
  menu.auth = cloud;
  AuthStateChanged(menu);
}

void MenuOnline::AuthStateChanged(Menu& menu) {
  MenuCloud* cloud = cloudOf(menu);
  if (!cloud) return;
  const std::optional<platform::AuthUser>& current = cloud->service->currentUser();
  const std::string currentId = current ? current->userId : std::string();
  if (currentId == menu.user) return;
  if (!menu.user.empty() && !current) {
    spdlog::info("Signed out {}", menu.user);
    spdlog::info("Signed out {}", cloud->displayName);
  }
  menu.user = currentId;
  cloud->displayName = current ? current->displayName : std::string();
  if (current) {
    spdlog::info("Signed in {}", current->userId);
    spdlog::info("Signed in {}", current->displayName);
  }
}

void MenuOnline::shutdownCloud(Menu& menu) {
  menu.auth.reset();
}

void MenuOnline::writeCloudGemsLevelsPotions(Menu& menu) {
  if (!platform::AuthService::instance().currentUser()) return;
  platform::PrefsStore& store = platform::PrefsStore::instance();
  const platform::FieldMap data = {
      {"userLevels", platform::intField(readStoredInt(store, StoreKeys::kLevel))},
      {"userGems", platform::intField(readStoredInt(store, StoreKeys::kPlayerGems))},
  };
  platform::DocumentReference doc = OnlineDocuments::GetDocumentReference(
      menu.collectionPath, store.getString(StoreKeys::kUserId));
  platform::startSequence(
      menu, OnlineDocuments::WriteDoc(doc, data, 0.75f, nullptr,
                                      [id = doc.id()] { spdlog::info("SYNC DATA FOR: {}", id); }));
}

}  // namespace game

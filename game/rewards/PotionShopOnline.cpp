#include "game/rewards/PotionShopOnline.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "game/data/StoreKeys.h"
#include "game/rewards/AdFlow.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

using namespace platform;

namespace {

void addToStore(std::string_view key, int amount) {
  PrefsStore& store = PrefsStore::instance();
  const int held = std::max(0, store.getInt(key));
  store.setInt(key, held > std::numeric_limits<int>::max() - amount
                        ? std::numeric_limits<int>::max()
                        : held + amount);
}

std::vector<std::string> splitTransactions(const std::string& text) {
  std::vector<std::string> ids;
  std::istringstream words(text);
  for (std::string id; words >> id;)
    ids.push_back(id);
  return ids;
}

std::string joinTransactions(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) {
    if (!text.empty()) text += ' ';
    text += id;
  }
  return text;
}

}  // namespace

// Forwards the store's callbacks; the shop that asked may be gone by the time they come.
class PotionShopOnline::Listener : public StoreListener {
 public:
  explicit Listener(PotionShopOnline& shop) : shop_(&shop) {}
  void OnInitialized(StoreController& controller, StoreExtensions& extensions) override {
    storeInitialized(controller, extensions, shop_.get());
  }
  void OnInitializeFailed(InitializationFailureReason reason) override {
    spdlog::info("OnInitializeFailed InitializationFailureReason:{}", reasonName(reason));
  }
  PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override {
    return deliver(args);
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
    spdlog::info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
                 product.definition.storeSpecificId, reasonName(reason));
  }

 private:
  Ref<PotionShopOnline> shop_;
};

void PotionShopOnline::start() {
  SetDelegates();
  if (!m_StoreController) InitializePurchasing();
}

void PotionShopOnline::SetDelegates() {
  AdService::instance().setRewardedHandler(
      AdFlow::rewardedHandler(&PotionShopOnline::addRandomPotion));
}

bool PotionShopOnline::IsInitialized() {
  return m_StoreController != nullptr && m_StoreExtensionProvider != nullptr;
}

void PotionShopOnline::InitializePurchasing() {
  if (IsInitialized()) return;
  ConfigurationBuilder builder;
  builder.module = "standard";
  builder.AddProduct(atk10, ProductType::Consumable)
      .AddProduct(atk100, ProductType::Consumable)
      .AddProduct(def10, ProductType::Consumable)
      .AddProduct(def100, ProductType::Consumable);
  PurchaseService::instance().Initialize(std::make_shared<Listener>(*this), builder);
}

void PotionShopOnline::OnInitialized(StoreController& controller, StoreExtensions& extensions) {
  storeInitialized(controller, extensions, this);
}

void PotionShopOnline::storeInitialized(StoreController& controller, StoreExtensions& extensions,
                                        PotionShopOnline* shop) {
  spdlog::info("OnInitialized: PASS");
  m_StoreController = &controller;
  m_StoreExtensionProvider = &extensions;
  if (shop) invoke(*shop, kPricesDelay, [shop] { shop->getPrices(); });
}

void PotionShopOnline::OnInitializeFailed(InitializationFailureReason reason) {
  Listener(*this).OnInitializeFailed(reason);
}

PurchaseProcessingResult PotionShopOnline::ProcessPurchase(const PurchaseEventArgs& args) {
  return deliver(args);
}

void PotionShopOnline::OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) {
  Listener(*this).OnPurchaseFailed(product, reason);
}

PurchaseProcessingResult PotionShopOnline::deliver(const PurchaseEventArgs& args) {
  struct Grant {
    const std::string& id;
    std::string_view key;
    int amount;
  };
  const Grant grants[] = {{atk10, StoreKeys::kAtkPotions, 10},
                          {atk100, StoreKeys::kAtkPotions, 100},
                          {def10, StoreKeys::kDefPotions, 10},
                          {def100, StoreKeys::kDefPotions, 100}};
  const std::string& id = args.purchasedProduct.definition.id;
  const Grant* grant = nullptr;
  for (const Grant& candidate : grants)
    if (id == candidate.id) grant = &candidate;
  if (!grant) {
    spdlog::info("ProcessPurchase: FAIL. Unrecognized product: '{}'", id);
    return PurchaseProcessingResult::Complete;
  }
  const std::string& transaction = args.purchasedProduct.transactionID;
  PrefsStore& store = PrefsStore::instance();
  std::vector<std::string> granted =
      splitTransactions(store.getString(StoreKeys::kGrantedPurchases));
  if (!transaction.empty() &&
      std::find(granted.begin(), granted.end(), transaction) != granted.end()) {
    // Granted before the store heard the answer (the game stopped in between): only finish it.
    return PurchaseProcessingResult::Complete;
  }
  // The potions and the purchase's id reach storage together or not at all.
  PrefsStore::Batch batch(store);
  addToStore(grant->key, grant->amount);
  if (!transaction.empty()) {
    granted.push_back(transaction);
    const auto excess =
        static_cast<std::ptrdiff_t>(granted.size()) - StoreKeys::kGrantedPurchasesKept;
    if (excess > 0) granted.erase(granted.begin(), granted.begin() + excess);
    store.setString(StoreKeys::kGrantedPurchases, joinTransactions(granted));
  }
  if (!batch.commit() || store.pendingChanges() > 0) {
    // Not on storage yet (the file is locked or failing): the store keeps the purchase and hands
    // it over again at the next start, where the recorded id tells whether this grant was kept.
    spdlog::warn("ProcessPurchase: '{}' granted but not yet saved; it stays pending", id);
    return PurchaseProcessingResult::Pending;
  }
  return PurchaseProcessingResult::Complete;
}

void PotionShopOnline::getPrices() {
  if (!m_StoreController) return;
  const std::pair<Ref<ui::Text>*, const std::string*> labels[] = {
      {&atk10Buy, &atk10}, {&atk100Buy, &atk100}, {&def10Buy, &def10}, {&def100Buy, &def100}};
  for (const auto& [label, id] : labels) {
    const Product* product = m_StoreController->WithID(*id);
    if (ui::Text* text = label->get(); text && product)
      text->text = product->metadata.localizedPriceString;
  }
}

void PotionShopOnline::buy10atk() {
  BuyProductID(atk10);
}
void PotionShopOnline::buy100atk() {
  BuyProductID(atk100);
}
void PotionShopOnline::buy10def() {
  BuyProductID(def10);
}
void PotionShopOnline::buy100def() {
  BuyProductID(def100);
}

void PotionShopOnline::BuyProductID(const std::string& productId) {
  if (!IsInitialized()) {
    spdlog::info("BuyProductID FAIL. Not initialized.");
    return;
  }
  const Product* product = m_StoreController->WithID(productId);
  if (!product || !product->availableToPurchase) {
    spdlog::info(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
        "purchase");
    return;
  }
  spdlog::info("Purchasing product asychronously: '{}'", product->definition.id);
  m_StoreController->InitiatePurchase(*product);
}

void PotionShopOnline::watchAnAdToGetPotion() {
  AdService& ads = AdService::instance();
  if (ads.isRewardedAdLoaded()) ads.showRewardedAd();
}

void PotionShopOnline::addRandomPotion() {
  if (Random::value() >= 0.5f)
    addToStore(StoreKeys::kAtkPotions, 1);
  else
    addToStore(StoreKeys::kDefPotions, 1);
}

void PotionShopOnline::openShop() {
  gameObject().setActive(true);
}

void PotionShopOnline::closeShop() {
  gameObject().setActive(false);
}

void PotionShopOnline::resetStore() {
  m_StoreController = nullptr;
  m_StoreExtensionProvider = nullptr;
}

}  // namespace game

#pragma once
// The potion shop of the online menu: four consumable packs bought through the purchase store,
// their prices on the buy buttons, one random potion for a watched rewarded ad. The store is set
// up once per run by the first shop that starts; its callbacks use only the static handles and the
// key-value store, so a purchase is delivered even after the shop's scene has closed.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/services/PurchaseService.h"
#include "platform/ui/Text.h"

namespace game {

/// The potion shop panel and the purchase store's listener.
class PotionShopOnline : public platform::Behaviour {
 public:
  /// Price labels of the four buy buttons.
  platform::Ref<platform::ui::Text> atk10Buy;
  platform::Ref<platform::ui::Text> atk100Buy;
  platform::Ref<platform::ui::Text> def10Buy;
  platform::Ref<platform::ui::Text> def100Buy;

  /// The store's handles, none until the store is initialised; kept for the whole run.
  static inline platform::StoreController* m_StoreController = nullptr;
  static inline platform::StoreExtensions* m_StoreExtensionProvider = nullptr;

  /// The product ids.
  static inline const std::string atk10 = "atk10";
  static inline const std::string atk100 = "atk100";
  static inline const std::string def10 = "def10";
  static inline const std::string def100 = "def100";

  template <class V>
  void visit(V& v) {
    v("atk10Buy", atk10Buy);
    v("atk100Buy", atk100Buy);
    v("def10Buy", def10Buy);
    v("def100Buy", def100Buy);
  }

  /// Registers the shop's rewarded-ad handler (one random potion).
  void SetDelegates();
  /// Asks the store to initialise with the four products, unless it already is.
  void InitializePurchasing();
  /// Both store handles are held.
  static bool IsInitialized();

  // Listener callbacks.
  void OnInitialized(platform::StoreController& controller, platform::StoreExtensions& extensions);
  void OnInitializeFailed(platform::InitializationFailureReason reason);
  platform::PurchaseProcessingResult ProcessPurchase(const platform::PurchaseEventArgs& args);
  void OnPurchaseFailed(const platform::Product& product, platform::PurchaseFailureReason reason);

  /// The buy buttons' price labels show the store's localised prices.
  void getPrices();
  void buy10atk();
  void buy100atk();
  void buy10def();
  void buy100def();
  /// Starts buying the product, or logs why it cannot.
  void BuyProductID(const std::string& productId);

  /// Plays a rewarded ad when one is loaded (nothing otherwise).
  void watchAnAdToGetPotion();
  /// One potion, attack or health at even odds, written at once.
  static void addRandomPotion();

  /// Show and hide the shop.
  void openShop();
  void closeShop();

  /// Forgets the store handles (tests: a new store, a new run).
  static void resetStore();

  /// Seconds between the store's initialisation and the prices on the buttons.
  static constexpr float kPricesDelay = 0.75f;

 protected:
  void start() override;

 private:
  class Listener;
  // The callbacks need no shop; `shop` is the one that asked, if it still lives.
  static void storeInitialized(platform::StoreController& controller,
                               platform::StoreExtensions& extensions, PotionShopOnline* shop);
  static platform::PurchaseProcessingResult deliver(const platform::PurchaseEventArgs& args);
};

}  // namespace game

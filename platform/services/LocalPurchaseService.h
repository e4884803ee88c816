#pragma once
// The purchase store shipped with the game: products and prices from a catalogue data file, an
// initialisation that answers after a short delay, a confirmation dialog for every purchase, and
// a ledger on disk that keeps every purchase until the game has delivered it. Failures are
// injected through LocalStoreConfig.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/PurchaseLedger.h"
#include "platform/services/PurchaseService.h"

namespace platform {

/// One product of the catalogue: its title and its price in minor units per currency.
struct CatalogueEntry {
  std::string id;
  std::string title;
  std::map<std::string, int> prices;  ///< "EUR" → 99 (cents)
  bool available = true;
};

/// The products the local store sells, read from a data file.
struct ProductCatalogue {
  std::vector<CatalogueEntry> products;
  /// Reads a catalogue; nullopt (and `error` set) when the file is missing or malformed.
  static std::optional<ProductCatalogue> load(const std::filesystem::path& file,
                                              std::string* error = nullptr);
  const CatalogueEntry* find(const std::string& id) const;
};

/// A price as the player's locale writes it: 99 cents of "EUR" is "0,99 €" in "de_DE.UTF-8" and
/// "€0.99" in "en_IE.UTF-8".
std::string localizedPrice(int minorUnits, const std::string& currency, const std::string& locale);
/// The currency of the locale's region (USD when the region is unknown).
std::string currencyOfLocale(const std::string& locale);
/// The player's money locale: LC_ALL, LC_MONETARY or LANG, "en_US" when none is set.
std::string moneyLocale();

/// Behaviour of the local store; the defaults give a store that works offline.
struct LocalStoreConfig {
  std::filesystem::path catalogue;   ///< the catalogue file
  std::filesystem::path ledger;      ///< the purchase ledger (":memory:" keeps none)
  std::string locale = "en_US";      ///< locale of the price strings
  float initializationDelay = 0.5f;  ///< seconds until the initialisation result arrives
  int failingInitializations = 0;    ///< how many initialisations fail before one succeeds
  InitializationFailureReason failureReason = InitializationFailureReason::PurchasingUnavailable;
  bool paymentDeclined = false;  ///< a confirmed purchase fails with PaymentDeclined
  /// Where a purchase kills the process (crash tests): once it is recorded, once the game has
  /// answered it complete (before the ledger marks it finished), or once it is marked finished.
  enum class KillPoint { None, AfterRecord, AfterProcess, AfterFinish };
  KillPoint killAt = KillPoint::None;

  /// Files beside the assets and the prefs store, locale from the environment, overrides from
  /// IRONFIELD_STORE (e.g. "init-fail=NoProductsAvailable,decline,kill-after-record,delay=2";
  /// "init-fail" fails every initialisation, "init-fail-once" the first; "kill-after-process" and
  /// "kill-after-finish" are the later kill points).
  static LocalStoreConfig fromEnvironment();
};

/// The local store.
class LocalPurchaseService : public PurchaseService, private StoreController, StoreExtensions {
 public:
  explicit LocalPurchaseService(LocalStoreConfig config);
  ~LocalPurchaseService() override;

  void Initialize(std::shared_ptr<StoreListener> listener,
                  const ConfigurationBuilder& configuration) override;
  void tick(float realSeconds) override;

  /// Initialisations asked for so far.
  int initializeCalls() const { return initializeCalls_; }
  /// Id of the open confirmation dialog (ServiceDialogs), 0 when none.
  int confirmDialog() const { return confirmDialog_; }
  /// Unfinished purchases on disk.
  std::vector<LedgerEntry> unfinished() const { return ledger_.unfinished(); }

  /// Answers of the confirmation dialog.
  static constexpr int kCancel = 0;
  static constexpr int kBuy = 1;

 private:
  // StoreController
  const std::vector<Product>& products() const override { return products_; }
  const Product* WithID(const std::string& id) const override;
  void InitiatePurchase(const Product& product) override;
  void ConfirmPendingPurchase(const Product& product) override;

  void finishInitialization();
  void confirmed(const Product& product, int answer);
  void deliver(Product product);
  void fail(const Product& product, PurchaseFailureReason reason);
  void killIfAt(LocalStoreConfig::KillPoint point) const;

  LocalStoreConfig config_;
  PurchaseLedger ledger_;
  std::shared_ptr<StoreListener> listener_;
  ConfigurationBuilder configuration_;
  int initializeCalls_ = 0;
  std::optional<float> initPending_;  // seconds until the result
  bool initialized_ = false;
  std::vector<Product> products_;
  int confirmDialog_ = 0;
  // Delivered purchases the listener answered pending, by transaction id.
  std::map<std::string, std::string> awaitingConfirmation_;
};

}  // namespace platform

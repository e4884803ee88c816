#include "platform/services/LocalPurchaseService.h"

#include <csignal>
#include <cstdlib>
#include <limits>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/assets/Resources.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/services/ServiceSettings.h"
#include "platform/store/PrefsStore.h"

namespace platform {

// ---- Catalogue ---------------------------------------------------------------------------------

std::optional<ProductCatalogue> ProductCatalogue::load(const std::filesystem::path& file,
                                                       std::string* error) {
  auto failed = [&](const std::string& why) -> std::optional<ProductCatalogue> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::optional<nlohmann::json> read = readDataFile(file, error);
  if (!read) return std::nullopt;
  const nlohmann::json& document = *read;
  if (!document.is_object() || !document.contains("products") || !document["products"].is_array())
    return failed("no \"products\" array");
  ProductCatalogue catalogue;
  int index = 0;
  for (const nlohmann::json& item : document["products"]) {
    const std::string where = "products[" + std::to_string(index++) + "]";
    if (!item.is_object() || !item.contains("id") || !item["id"].is_string() ||
        item["id"].get<std::string>().empty())
      return failed(where + ".id: a product needs a non-empty id");
    CatalogueEntry entry;
    entry.id = item["id"];
    entry.title = item.value("title", entry.id);
    entry.available = item.value("available", true);
    if (!item.contains("prices") || !item["prices"].is_object() || item["prices"].empty())
      return failed(where + ".prices: give at least one price in minor units (\"USD\": 99)");
    for (const auto& [currency, amount] : item["prices"].items()) {
      if (!amount.is_number_integer() || amount.get<int>() < 0)
        return failed(where + ".prices." + currency + ": a price is a whole number of cents");
      entry.prices[currency] = amount.get<int>();
    }
    catalogue.products.push_back(std::move(entry));
  }
  return catalogue;
}

const CatalogueEntry* ProductCatalogue::find(const std::string& id) const {
  for (const CatalogueEntry& entry : products)
    if (entry.id == id) return &entry;
  return nullptr;
}

// ---- Prices ------------------------------------------------------------------------------------

namespace {

std::string languageOf(const std::string& locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

std::string regionOf(const std::string& locale) {
  const auto underscore = locale.find('_');
  if (underscore == std::string::npos) return {};
  return locale.substr(underscore + 1, 2);
}

const char* symbolOf(const std::string& currency) {
  if (currency == "EUR") return "€";
  if (currency == "GBP") return "£";
  if (currency == "USD") return "$";
  return nullptr;
}

}  // namespace

std::string currencyOfLocale(const std::string& locale) {
  static const std::map<std::string, std::string> kRegions = {
      {"AT", "EUR"}, {"BE", "EUR"}, {"DE", "EUR"}, {"ES", "EUR"}, {"FI", "EUR"},
      {"FR", "EUR"}, {"GR", "EUR"}, {"IE", "EUR"}, {"IT", "EUR"}, {"LU", "EUR"},
      {"NL", "EUR"}, {"PT", "EUR"}, {"GB", "GBP"}, {"US", "USD"}};
  const auto it = kRegions.find(regionOf(locale));
  return it == kRegions.end() ? "USD" : it->second;
}

std::string localizedPrice(int minorUnits, const std::string& currency, const std::string& locale) {
  // Continental Europe writes a decimal comma and the symbol after the amount.
  static const std::vector<std::string> kCommaLanguages = {"de", "es", "fi", "fr",
                                                           "el", "it", "nl", "pt"};
  const std::string language = languageOf(locale);
  bool continental = false;
  for (const std::string& l : kCommaLanguages)
    continental = continental || l == language;
  char amount[32];
  std::snprintf(amount, sizeof amount, "%d%c%02d", minorUnits / 100, continental ? ',' : '.',
                minorUnits % 100);
  const char* symbol = symbolOf(currency);
  if (!symbol) return std::string(amount) + " " + currency;
  return continental ? std::string(amount) + " " + symbol : std::string(symbol) + amount;
}

std::string moneyLocale() {
  for (const char* name : {"LC_ALL", "LC_MONETARY", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX") return value;
  }
  return "en_US";
}

// ---- Configuration -----------------------------------------------------------------------------

LocalStoreConfig LocalStoreConfig::fromEnvironment() {
  LocalStoreConfig config;
  config.catalogue = Resources::instance().root() / "data" / "Products.catalogue.json";
  const std::filesystem::path prefs = PrefsStore::instancePath();
  config.ledger = prefs.empty() || prefs == PrefsStore::kInMemory
                      ? std::filesystem::path(":memory:")
                      : prefs.parent_path() / "purchases.sqlite";
  config.locale = moneyLocale();
  forEachEnvironmentOption(
      "IRONFIELD_STORE", [&config](const std::string& key, const std::string& value) {
        if (key == "init-fail" || key == "init-fail-once") {
          config.failingInitializations = key == "init-fail" ? std::numeric_limits<int>::max() : 1;
          config.failureReason =
              value == "NoProductsAvailable" ? InitializationFailureReason::NoProductsAvailable
              : value == "AppNotKnown"       ? InitializationFailureReason::AppNotKnown
                                             : InitializationFailureReason::PurchasingUnavailable;
        } else if (key == "decline") {
          config.paymentDeclined = true;
        } else if (key == "kill-after-record") {
          config.killAt = LocalStoreConfig::KillPoint::AfterRecord;
        } else if (key == "kill-after-process") {
          config.killAt = LocalStoreConfig::KillPoint::AfterProcess;
        } else if (key == "kill-after-finish") {
          config.killAt = LocalStoreConfig::KillPoint::AfterFinish;
        } else if (key == "delay") {
          config.initializationDelay = std::strtof(value.c_str(), nullptr);
        }
      });
  return config;
}

// ---- Store -------------------------------------------------------------------------------------

LocalPurchaseService::LocalPurchaseService(LocalStoreConfig config)
    : config_(std::move(config)), ledger_(config_.ledger) {}

LocalPurchaseService::~LocalPurchaseService() {
  if (confirmDialog_) ServiceDialogs::instance().discard(confirmDialog_);
}

void LocalPurchaseService::Initialize(std::shared_ptr<StoreListener> listener,
                                      const ConfigurationBuilder& configuration) {
  ++initializeCalls_;
  if (initialized_) return;  // the first listener keeps the store
  listener_ = std::move(listener);
  configuration_ = configuration;
  if (!initPending_) initPending_ = config_.initializationDelay;
}

void LocalPurchaseService::tick(float realSeconds) {
  if (!initPending_) return;
  *initPending_ -= realSeconds;
  if (*initPending_ > 0.0f) return;
  initPending_.reset();
  finishInitialization();
}

void LocalPurchaseService::finishInitialization() {
  std::optional<InitializationFailureReason> failure;
  if (initializeCalls_ <= config_.failingInitializations) failure = config_.failureReason;
  std::vector<Product> products;
  if (!failure) {
    std::string error;
    const std::optional<ProductCatalogue> catalogue =
        ProductCatalogue::load(config_.catalogue, &error);
    if (!catalogue) {
      spdlog::error("The store has no products: {}", error);
      failure = InitializationFailureReason::NoProductsAvailable;
    } else {
      const std::string currency = currencyOfLocale(config_.locale);
      for (const ProductDefinition& definition : configuration_.products) {
        const CatalogueEntry* entry = catalogue->find(definition.storeSpecificId);
        if (!entry) continue;  // unknown to the store: not offered
        Product product;
        product.definition = definition;
        product.availableToPurchase = entry->available;
        product.metadata.localizedTitle = entry->title;
        // A currency the catalogue does not price falls back on its first one.
        auto price = entry->prices.find(currency);
        if (price == entry->prices.end()) price = entry->prices.begin();
        product.metadata.isoCurrencyCode = price->first;
        product.metadata.localizedPriceString =
            localizedPrice(price->second, price->first, config_.locale);
        products.push_back(std::move(product));
      }
      if (products.empty()) failure = InitializationFailureReason::NoProductsAvailable;
    }
  }
  std::shared_ptr<StoreListener> listener = listener_;
  if (failure) {
    MainThreadQueue::instance().post([listener, reason = *failure] {
      if (listener) listener->OnInitializeFailed(reason);
    });
    return;
  }
  initialized_ = true;
  products_ = std::move(products);
  MainThreadQueue::instance().post([this, listener] {
    if (!listener) return;
    listener->OnInitialized(*this, *this);
    // Purchases the game did not finish before it stopped are handed over again.
    for (const LedgerEntry& entry : ledger_.unfinished()) {
      Product product;
      if (const Product* known = WithID(entry.productId)) product = *known;
      product.definition.id = entry.productId;
      if (product.definition.storeSpecificId.empty())
        product.definition.storeSpecificId = entry.productId;
      product.transactionID = entry.transactionId;
      deliver(std::move(product));
    }
  });
}

const Product* LocalPurchaseService::WithID(const std::string& id) const {
  for (const Product& product : products_)
    if (product.definition.id == id) return &product;
  return nullptr;
}

void LocalPurchaseService::InitiatePurchase(const Product& product) {
  const Product* known = WithID(product.definition.id);
  if (!known || !known->availableToPurchase) {
    fail(product, PurchaseFailureReason::ProductUnavailable);
    return;
  }
  if (confirmDialog_ || !awaitingConfirmation_.empty()) {
    fail(product, PurchaseFailureReason::ExistingPurchasePending);
    return;
  }
  ServiceDialog dialog;
  dialog.title = "Confirm purchase";
  dialog.body = "Buy " + known->metadata.localizedTitle + " for " +
                known->metadata.localizedPriceString + "?";
  dialog.buttons = {"Cancel", "Buy"};
  dialog.cancelAnswer = kCancel;
  dialog.onAnswer = [this, chosen = *known](int answer) { confirmed(chosen, answer); };
  confirmDialog_ = ServiceDialogs::instance().open(std::move(dialog));
}

void LocalPurchaseService::confirmed(const Product& product, int answer) {
  confirmDialog_ = 0;
  if (answer != kBuy) {
    fail(product, PurchaseFailureReason::UserCancelled);
    return;
  }
  if (config_.paymentDeclined) {
    fail(product, PurchaseFailureReason::PaymentDeclined);
    return;
  }
  // On disk before the game hears of it: from here on the purchase survives a crash.
  const std::string transaction = ledger_.record(product.definition.id);
  if (transaction.empty()) {
    fail(product, PurchaseFailureReason::Unknown);
    return;
  }
  killIfAt(LocalStoreConfig::KillPoint::AfterRecord);
  Product bought = product;
  bought.transactionID = transaction;
  MainThreadQueue::instance().post([this, bought] { deliver(bought); });
}

void LocalPurchaseService::deliver(Product product) {
  if (!listener_) return;
  const PurchaseProcessingResult result = listener_->ProcessPurchase({product});
  if (result == PurchaseProcessingResult::Complete) {
    killIfAt(LocalStoreConfig::KillPoint::AfterProcess);
    ledger_.finish(product.transactionID);
    killIfAt(LocalStoreConfig::KillPoint::AfterFinish);
  } else {
    awaitingConfirmation_[product.transactionID] = product.definition.id;
  }
}

void LocalPurchaseService::killIfAt(LocalStoreConfig::KillPoint point) const {
  if (config_.killAt == point) std::raise(SIGKILL);
}

void LocalPurchaseService::ConfirmPendingPurchase(const Product& product) {
  auto it = awaitingConfirmation_.find(product.transactionID);
  if (it == awaitingConfirmation_.end()) return;
  ledger_.finish(it->first);
  awaitingConfirmation_.erase(it);
}

void LocalPurchaseService::fail(const Product& product, PurchaseFailureReason reason) {
  MainThreadQueue::instance().post([listener = listener_, product, reason] {
    if (listener) listener->OnPurchaseFailed(product, reason);
  });
}

}  // namespace platform

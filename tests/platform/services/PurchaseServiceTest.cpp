// The local purchase store: catalogue and prices, initialisation outcomes, the confirmation
// dialog, and purchases that survive until the game has delivered them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/services/LocalPurchaseService.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceDialogs.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const char* kCatalogue = R"({"products": [
  {"id": "atk10", "title": "10 Attack Potions", "prices": {"USD": 99, "EUR": 99}},
  {"id": "atk100", "title": "100 Attack Potions", "prices": {"USD": 699}},
  {"id": "sold-out", "title": "Nothing", "prices": {"USD": 1}, "available": false}]})";

// A listener that writes down every callback and answers purchases as told.
struct RecordingListener : StoreListener {
  StoreController* controller = nullptr;
  std::optional<InitializationFailureReason> initFailure;
  std::vector<std::string> delivered;  // product ids handed to ProcessPurchase
  std::vector<std::string> failures;   // "id:Reason"
  PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
  std::function<void(const PurchaseEventArgs&)> onPurchase;

  void OnInitialized(StoreController& c, StoreExtensions&) override { controller = &c; }
  void OnInitializeFailed(InitializationFailureReason reason) override { initFailure = reason; }
  PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override {
    if (onPurchase) onPurchase(args);
    delivered.push_back(args.purchasedProduct.definition.id);
    return answer;
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
    failures.push_back(product.definition.id + ":" + reasonName(reason));
  }
};

class PurchaseServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("ironfield-store-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeCatalogue(kCatalogue);
    MainThreadQueue::instance().clear();
    ServiceDialogs::instance().clear();
  }
  void TearDown() override {
    store_.reset();
    MainThreadQueue::instance().clear();
    ServiceDialogs::instance().clear();
    fs::remove_all(dir_);
  }

  void writeCatalogue(const std::string& text) { std::ofstream(dir_ / "catalogue.json") << text; }
  LocalStoreConfig config() {
    LocalStoreConfig c;
    c.catalogue = dir_ / "catalogue.json";
    c.ledger = dir_ / "purchases.sqlite";
    c.initializationDelay = 0.5f;
    return c;
  }
  // A fresh store (a new run of the game) initialised with these products; returns the listener.
  std::shared_ptr<RecordingListener> start(LocalStoreConfig c, std::vector<std::string> ids = {
                                                                   "atk10", "atk100", "sold-out"}) {
    store_.reset();
    store_ = std::make_unique<LocalPurchaseService>(std::move(c));
    auto listener = std::make_shared<RecordingListener>();
    ConfigurationBuilder builder;
    for (const std::string& id : ids)
      builder.AddProduct(id, ProductType::Consumable);
    store_->Initialize(listener, builder);
    settle(1.0f);
    return listener;
  }
  // Time passes and results are delivered, as between frames.
  void settle(float seconds = 0.0f) {
    store_->tick(seconds);
    MainThreadQueue::instance().drain();
    MainThreadQueue::instance().drain();
  }
  void answerDialog(int answer) {
    ASSERT_NE(store_->confirmDialog(), 0) << "no confirmation dialog is open";
    ServiceDialogs::instance().answer(store_->confirmDialog(), answer);
    settle();
  }
  void buy(RecordingListener& listener, const std::string& id, int answer) {
    listener.controller->InitiatePurchase(*listener.controller->WithID(id));
    answerDialog(answer);
  }

  fs::path dir_;
  std::unique_ptr<LocalPurchaseService> store_;
};

TEST(LocalizedPrice, FollowsTheLocalesSeparatorSymbolAndCurrency) {
  struct Case {
    const char* locale;
    int cents;
    const char* currency;
    const char* expected;
  };
  // locale            cents  currency  shown
  const Case cases[] = {
      {"en_US.UTF-8", 99, "USD", "$0.99"}, {"de_DE.UTF-8", 699, "EUR", "6,99 €"},
      {"fr_FR", 1250, "EUR", "12,50 €"},   {"en_GB.UTF-8", 89, "GBP", "£0.89"},
      {"en_IE.UTF-8", 99, "EUR", "€0.99"}, {"ja_JP.UTF-8", 120, "JPY", "1.20 JPY"}};
  for (const Case& c : cases)
    EXPECT_EQ(localizedPrice(c.cents, c.currency, c.locale), c.expected) << c.locale;
  EXPECT_EQ(currencyOfLocale("de_AT.UTF-8"), "EUR");
  EXPECT_EQ(currencyOfLocale("en_GB"), "GBP");
  EXPECT_EQ(currencyOfLocale("C"), "USD");
}

TEST_F(PurchaseServiceTest, InitialisesLateWithTheCataloguesProductsAndPrices) {
  LocalStoreConfig c = config();
  c.locale = "de_DE.UTF-8";
  store_ = std::make_unique<LocalPurchaseService>(c);
  auto listener = std::make_shared<RecordingListener>();
  ConfigurationBuilder builder;
  builder.AddProduct("atk100", ProductType::Consumable)
      .AddProduct("atk10", ProductType::Consumable)
      .AddProduct("unknown", ProductType::Consumable);
  store_->Initialize(listener, builder);
  settle(0.4f);
  EXPECT_EQ(listener->controller, nullptr) << "the store answers after its delay";
  settle(0.2f);
  ASSERT_NE(listener->controller, nullptr);
  // Configuration order; a product the catalogue lacks is not offered.
  const auto& products = listener->controller->products();
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].definition.id, "atk100");
  EXPECT_EQ(products[0].metadata.localizedPriceString, "6,99 $");
  EXPECT_EQ(products[1].metadata.localizedPriceString, "0,99 €");
  EXPECT_TRUE(products[1].availableToPurchase);
  EXPECT_EQ(listener->controller->WithID("unknown"), nullptr);
}

TEST_F(PurchaseServiceTest, InitialisationFailuresAreNamed) {
  struct Case {
    const char* what;
    const char* catalogue;  // nullptr: no file
    std::vector<std::string> ids;
    int injectedFailures;
    InitializationFailureReason expected;
  };
  const Case cases[] = {
      {"no catalogue file",
       nullptr,
       {"atk10"},
       0,
       InitializationFailureReason::NoProductsAvailable},
      {"a broken catalogue",
       R"({"products": [{"id": ""}]})",
       {"atk10"},
       0,
       InitializationFailureReason::NoProductsAvailable},
      {"none of the products known",
       kCatalogue,
       {"gold"},
       0,
       InitializationFailureReason::NoProductsAvailable},
      {"store unavailable",
       kCatalogue,
       {"atk10"},
       1,
       InitializationFailureReason::PurchasingUnavailable},
  };
  for (const Case& c : cases) {
    if (c.catalogue)
      writeCatalogue(c.catalogue);
    else
      fs::remove(dir_ / "catalogue.json");
    LocalStoreConfig cfg = config();
    cfg.failingInitializations = c.injectedFailures;
    auto listener = start(cfg, c.ids);
    EXPECT_EQ(listener->controller, nullptr) << c.what;
    ASSERT_TRUE(listener->initFailure.has_value()) << c.what;
    EXPECT_STREQ(reasonName(*listener->initFailure), reasonName(c.expected)) << c.what;
  }
}

TEST_F(PurchaseServiceTest, AFailedInitialisationCanBeAskedAgain) {
  LocalStoreConfig c = config();
  c.failingInitializations = 1;
  store_ = std::make_unique<LocalPurchaseService>(c);
  auto first = std::make_shared<RecordingListener>();
  ConfigurationBuilder builder;
  builder.AddProduct("atk10", ProductType::Consumable);
  store_->Initialize(first, builder);
  settle(1.0f);
  EXPECT_TRUE(first->initFailure.has_value());
  auto second = std::make_shared<RecordingListener>();
  store_->Initialize(second, builder);
  settle(1.0f);
  EXPECT_NE(second->controller, nullptr);
}

TEST_F(PurchaseServiceTest, AConfirmedPurchaseIsOnDiskBeforeItIsDeliveredAndFinishedWhenComplete) {
  auto listener = start(config());
  std::vector<LedgerEntry> seenAtDelivery;
  listener->onPurchase = [&](const PurchaseEventArgs& args) {
    EXPECT_FALSE(args.purchasedProduct.transactionID.empty());
    // Another connection to the file, as the next run of the game would open it.
    seenAtDelivery = PurchaseLedger(dir_ / "purchases.sqlite").unfinished();
  };
  listener->controller->InitiatePurchase(*listener->controller->WithID("atk100"));
  const ServiceDialog* dialog = ServiceDialogs::instance().find(store_->confirmDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->body, "Buy 100 Attack Potions for $6.99?");
  EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Cancel", "Buy"}));
  EXPECT_TRUE(listener->delivered.empty()) << "nothing is bought before the player confirms";
  answerDialog(LocalPurchaseService::kBuy);
  EXPECT_EQ(listener->delivered, std::vector<std::string>{"atk100"});
  ASSERT_EQ(seenAtDelivery.size(), 1u);
  EXPECT_EQ(seenAtDelivery[0].productId, "atk100");
  EXPECT_TRUE(store_->unfinished().empty());
  // The next run has nothing to hand over.
  auto next = start(config());
  EXPECT_TRUE(next->delivered.empty());
}

TEST_F(PurchaseServiceTest, APendingPurchaseIsHandedOverAgainAtTheNextStartUntilComplete) {
  auto listener = start(config());
  listener->answer = PurchaseProcessingResult::Pending;
  buy(*listener, "atk10", LocalPurchaseService::kBuy);
  EXPECT_EQ(listener->delivered, std::vector<std::string>{"atk10"});
  ASSERT_EQ(store_->unfinished().size(), 1u);
  // The game stopped before it finished: the next run gets the same purchase, once.
  auto second = start(config());
  second->answer = PurchaseProcessingResult::Complete;
  EXPECT_EQ(second->delivered, std::vector<std::string>{"atk10"});
  auto third = start(config());
  EXPECT_TRUE(third->delivered.empty());
}

TEST_F(PurchaseServiceTest, APendingPurchaseConfirmedLaterIsFinished) {
  auto listener = start(config());
  listener->answer = PurchaseProcessingResult::Pending;
  Product bought;
  listener->onPurchase = [&](const PurchaseEventArgs& args) { bought = args.purchasedProduct; };
  buy(*listener, "atk10", LocalPurchaseService::kBuy);
  // Another purchase waits until this one is finished.
  listener->controller->InitiatePurchase(*listener->controller->WithID("atk100"));
  settle();
  EXPECT_EQ(listener->failures, std::vector<std::string>{"atk100:ExistingPurchasePending"});
  listener->controller->ConfirmPendingPurchase(bought);
  EXPECT_TRUE(store_->unfinished().empty());
  auto next = start(config());
  EXPECT_TRUE(next->delivered.empty());
}

TEST_F(PurchaseServiceTest, RefusedPurchasesFailWithTheirReasonAndRecordNothing) {
  struct Case {
    const char* what;
    const char* product;
    bool declined;
    int answer;  // -1: no dialog expected
    const char* failure;
  };
  const Case cases[] = {
      {"the player cancels", "atk10", false, LocalPurchaseService::kCancel, "atk10:UserCancelled"},
      {"the dialog is closed", "atk10", false, 7, "atk10:UserCancelled"},
      {"the payment is declined", "atk10", true, LocalPurchaseService::kBuy,
       "atk10:PaymentDeclined"},
      {"not for sale", "sold-out", false, -1, "sold-out:ProductUnavailable"},
  };
  for (const Case& c : cases) {
    LocalStoreConfig cfg = config();
    cfg.paymentDeclined = c.declined;
    auto listener = start(cfg);
    listener->controller->InitiatePurchase(*listener->controller->WithID(c.product));
    if (c.answer >= 0) {
      answerDialog(c.answer);
    } else {
      EXPECT_EQ(store_->confirmDialog(), 0) << c.what;
      settle();
    }
    EXPECT_EQ(listener->failures, std::vector<std::string>{c.failure}) << c.what;
    EXPECT_TRUE(listener->delivered.empty()) << c.what;
    EXPECT_TRUE(store_->unfinished().empty()) << c.what;
  }
}

TEST_F(PurchaseServiceTest, AnotherPurchaseWhileTheDialogIsOpenIsRefused) {
  auto listener = start(config());
  listener->controller->InitiatePurchase(*listener->controller->WithID("atk10"));
  const int dialog = store_->confirmDialog();
  listener->controller->InitiatePurchase(*listener->controller->WithID("atk100"));
  settle();
  EXPECT_EQ(store_->confirmDialog(), dialog);
  EXPECT_EQ(listener->failures, std::vector<std::string>{"atk100:ExistingPurchasePending"});
  answerDialog(LocalPurchaseService::kBuy);
  EXPECT_EQ(listener->delivered, std::vector<std::string>{"atk10"});
}

}  // namespace
}  // namespace platform

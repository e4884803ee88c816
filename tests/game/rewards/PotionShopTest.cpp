// The potion shop on a scene of its own: the store set up once per run, prices on the buttons,
// buying through the confirmation dialog with the player's clicks, the logged failures and the
// potion for a watched ad.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <sqlite3.h>

#include "tests/game/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

namespace keys = game::StoreKeys;

const std::string kShop = "Canvas/PotionShop";
const std::string kWindow = kShop + "/Window";

std::string shopScene() {
  return std::string(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                                       "referenceResolution": [1280, 720]}],
     "children": [
       {"name": "Open", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
          "anchoredPosition": [100, 40], "sizeDelta": [160, 50]},
         {"type": "Image"},
         {"type": "Button", "onClick": [{"target": "Canvas/PotionShop",
                                         "call": "PotionShopOnline.openShop"}]}]},
       {"name": "PotionShop", "prefab": "PotionShop", "active": false}]},
    )") + kDialogLayer +
         "]}";
}

class PotionShopTest : public RewardsFixture {
 protected:
  void SetUp() override {
    RewardsFixture::SetUp();
    scenes["Online"] = shopScene();
    scenes["Elsewhere"] = std::string(R"({"objects": [)") + kDialogLayer + "]}";
    ads.loadDelay = 0.2f;
    ads.adDuration = 0.5f;
  }
  game::PotionShopOnline& shop() { return *object(kShop).getComponent<game::PotionShopOnline>(); }
  /// Opens the online scene's shop and waits until its prices are shown.
  void openWithPrices() {
    load("Online");
    click("Canvas/Open");
    run(store.initializationDelay + game::PotionShopOnline::kPricesDelay + 0.1f);
  }
  int atk() { return prefs().getInt(keys::kAtkPotions); }
  int def() { return prefs().getInt(keys::kDefPotions); }
};

TEST_F(PotionShopTest, APackIsBoughtThroughTheConfirmationDialogAndGrantedOnce) {
  load("Online");
  EXPECT_FALSE(object(kShop).activeSelf());
  LogCapture log;
  click("Canvas/Open");
  ASSERT_TRUE(object(kShop).activeSelf());
  // At once, before the store has answered: only the log line.
  click(kWindow + "/Atk100/Buy");
  EXPECT_TRUE(log.contains("BuyProductID FAIL. Not initialized."));
  EXPECT_FALSE(dialogShown());
  EXPECT_EQ(text(kWindow + "/Atk100/Buy/Price"), "...");

  run(store.initializationDelay + 0.1f);
  EXPECT_TRUE(log.contains("OnInitialized: PASS"));
  EXPECT_EQ(text(kWindow + "/Atk100/Buy/Price"), "...") << "prices come 0.75 s later";
  run(game::PotionShopOnline::kPricesDelay);
  EXPECT_EQ(text(kWindow + "/Atk10/Buy/Price"), "$0.99");
  EXPECT_EQ(text(kWindow + "/Atk100/Buy/Price"), "$6.99");
  EXPECT_EQ(text(kWindow + "/Def10/Buy/Price"), "$0.99");
  EXPECT_EQ(text(kWindow + "/Def100/Buy/Price"), "$6.99");

  click(kWindow + "/Atk100/Buy");
  EXPECT_TRUE(log.contains("Purchasing product asychronously: 'atk100'"));
  frame();
  ASSERT_TRUE(dialogShown());
  EXPECT_EQ(text("Dialogs/ServiceDialog/Window/Body"), "Buy 100 Attack Potions for $6.99?");
  EXPECT_EQ(atk(), 0) << "nothing before the player confirms";
  clickDialogButton("Buy");
  frames(2);
  EXPECT_EQ(atk(), 100);
  EXPECT_EQ(def(), 0);
  EXPECT_FALSE(dialogShown());
  EXPECT_TRUE(purchases->unfinished().empty());
  run(0.6f);
  EXPECT_EQ(text(kWindow + "/Held/Attack"), "100");
  EXPECT_EQ(text(kWindow + "/Held/Health"), "0");

  // The close box hides the shop; the online menu's button brings it back.
  click(kWindow + "/Close");
  EXPECT_FALSE(object(kShop).activeSelf());
  click("Canvas/Open");
  EXPECT_TRUE(object(kShop).activeSelf());
}

TEST_F(PotionShopTest, EveryWayOutOfTheDialogCancelsTheBuyAndGrantsNothing) {
  struct Case {
    const char* what;
    std::function<void(PotionShopTest&)> leave;
  };
  const Case cases[] = {
      {"Cancel", [](PotionShopTest& t) { t.clickDialogButton("Cancel"); }},
      {"the close box", [](PotionShopTest& t) { t.click("Dialogs/ServiceDialog/Window/Close"); }},
      {"Escape", [](PotionShopTest& t) { t.feed.tapKey(KeyCode::Escape); }},
  };
  openWithPrices();
  for (const Case& c : cases) {
    LogCapture log;
    click(kWindow + "/Def10/Buy");
    frame();
    ASSERT_TRUE(dialogShown()) << c.what;
    c.leave(*this);
    frames(2);
    EXPECT_FALSE(dialogShown()) << c.what;
    EXPECT_TRUE(
        log.contains("OnPurchaseFailed: FAIL. Product: 'def10', PurchaseFailureReason: "
                     "UserCancelled"))
        << c.what;
    EXPECT_EQ(def(), 0) << c.what;
  }
  // Still possible to buy afterwards.
  click(kWindow + "/Def10/Buy");
  frame();
  clickDialogButton("Buy");
  frames(2);
  EXPECT_EQ(def(), 10);
  EXPECT_EQ(atk(), 0);
}

TEST_F(PotionShopTest, ProductIdsAreMatchedExactlyAndEveryPurchaseIsAnsweredComplete) {
  openWithPrices();
  struct Case {
    const char* id;
    int atk, def;  // granted
    bool unrecognised;
  };
  // id        atk  def  logged as unrecognised
  const Case cases[] = {{"atk10", 10, 0, false},
                        {"def100", 0, 100, false},
                        {"ATK10", 0, 0, true},
                        {"atk1000", 0, 0, true},
                        {"", 0, 0, true}};
  for (const Case& c : cases) {
    prefs().deleteAll();
    LogCapture log;
    Product product;
    product.definition.id = c.id;
    EXPECT_EQ(shop().ProcessPurchase({product}), PurchaseProcessingResult::Complete) << c.id;
    EXPECT_EQ(atk(), c.atk) << c.id;
    EXPECT_EQ(def(), c.def) << c.id;
    EXPECT_EQ(
        log.contains("ProcessPurchase: FAIL. Unrecognized product: '" + std::string(c.id) + "'"),
        c.unrecognised)
        << c.id;
  }
}

TEST_F(PotionShopTest, AHandedOverPurchaseIsGrantedOncePerTransactionWithinTheKeptIds) {
  openWithPrices();
  auto deliver = [this](const std::string& transaction) {
    Product product;
    product.definition.id = "atk10";
    product.transactionID = transaction;
    return shop().ProcessPurchase({product});
  };
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
  const auto transactionId = [](int n) {
    std::string id = "t";
    id += std::to_string(n);
    return id;
  };
  const int kept = keys::kGrantedPurchasesKept;
  for (int n = 0; n < kept + 8; ++n)
    ASSERT_EQ(deliver(transactionId(n)), PurchaseProcessingResult::Complete);
  ASSERT_EQ(atk(), 10 * (kept + 8));
  // The newest ids are kept, each answered complete without a second grant; the list stays short.
  for (const int n : {8, kept + 7})
    EXPECT_EQ(deliver(transactionId(n)), PurchaseProcessingResult::Complete) << n;
  EXPECT_EQ(atk(), 10 * (kept + 8));
  const std::string ids = prefs().getString(keys::kGrantedPurchases);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ' '), kept - 1) << ids;
  EXPECT_EQ(ids.rfind("t8 ", 0), 0u) << ids;
  // A purchase without a transaction id cannot be recognised again and is granted each time.
  deliver("");
  deliver("");
  EXPECT_EQ(atk(), 10 * (kept + 10));
}

TEST_F(PotionShopTest, AfterAFailedInitialisationTheNextShopStartInitialisesAnew) {
  store.failingInitializations = 1;
  LogCapture log;
  openWithPrices();
  EXPECT_TRUE(log.contains("OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"));
  EXPECT_EQ(text(kWindow + "/Atk10/Buy/Price"), "...") << "the scene's text stays";
  click(kWindow + "/Atk10/Buy");
  EXPECT_EQ(log.count("BuyProductID FAIL. Not initialized."), 1);
  EXPECT_FALSE(game::PotionShopOnline::IsInitialized());

  // The online menu again: this shop starts and initialises the store.
  openWithPrices();
  EXPECT_TRUE(game::PotionShopOnline::IsInitialized());
  EXPECT_EQ(text(kWindow + "/Atk10/Buy/Price"), "$0.99");
  EXPECT_EQ(purchases->initializeCalls(), 2);
  // A third shop finds the store ready: no initialisation, and the scene's price texts stay.
  openWithPrices();
  EXPECT_EQ(purchases->initializeCalls(), 2);
  EXPECT_EQ(text(kWindow + "/Atk10/Buy/Price"), "...");
  click(kWindow + "/Atk10/Buy");
  frame();
  EXPECT_TRUE(dialogShown()) << "the later shop buys through the store the first one set up";
}

TEST_F(PotionShopTest, APurchaseConfirmedAfterTheShopsSceneClosedIsStillDelivered) {
  openWithPrices();
  click(kWindow + "/Atk10/Buy");
  frame();
  ASSERT_TRUE(dialogShown());
  SceneManager::instance().loadScene("Elsewhere");
  frames(2);
  ASSERT_EQ(scene().name(), "Elsewhere");
  // The dialog follows the player into the next scene.
  ASSERT_TRUE(dialogShown());
  clickDialogButton("Buy");
  frames(2);
  EXPECT_EQ(atk(), 10);
}

// One data folder that outlives the runs of the game started on it.
class PotionShopRunsTest : public PotionShopTest {
 protected:
  void SetUp() override {
    PotionShopTest::SetUp();
    dir = std::filesystem::path(::testing::TempDir()) /
          ("ironfield-kill-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    SceneManager::instance().reset();
    PrefsStore::resetInstance();
    std::filesystem::remove_all(dir);
    PotionShopTest::TearDown();
  }
  /// A fresh start of the game on the folder: progress and purchase ledger on disk.
  void startRun(LocalStoreConfig::KillPoint killAt = LocalStoreConfig::KillPoint::None) {
    SceneManager::instance().reset();
    game::PotionShopOnline::resetStore();
    PurchaseService::install(nullptr);
    purchases = nullptr;
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(dir / "prefs.sqlite");
    store.ledger = dir / "purchases.sqlite";
    store.killAt = killAt;
    openWithPrices();
  }
  void buyAtk100() {
    click(kWindow + "/Atk100/Buy");
    frame();
    clickDialogButton("Buy");
    frames(2);
  }
  std::filesystem::path dir;
};

TEST_F(PotionShopRunsTest, APurchaseCutOffByAKillAnywhereIsGrantedExactlyOnce) {
  using Kill = LocalStoreConfig::KillPoint;
  const struct {
    const char* name;
    Kill killAt;
    int potionsOnDiskAfterKill;
    std::size_t unfinishedAfterKill;
  } cases[] = {
      {"recorded, not yet handed to the shop", Kill::AfterRecord, 0, 1},
      {"granted, not yet marked finished", Kill::AfterProcess, 100, 1},
      {"marked finished", Kill::AfterFinish, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      startRun(c.killAt);
      buyAtk100();
      std::_Exit(3);  // not reached: the store kills the process first
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    {
      PrefsStore dead(dir / "prefs.sqlite");
      EXPECT_EQ(dead.getInt(keys::kAtkPotions), c.potionsOnDiskAfterKill);
      PurchaseLedger ledger(dir / "purchases.sqlite");
      EXPECT_EQ(ledger.unfinished().size(), c.unfinishedAfterKill);
    }
    // The next start finishes what the dead run left; the one after it has nothing left to do.
    for (int run = 0; run < 2; ++run) {
      startRun();
      EXPECT_EQ(atk(), 100) << "run " << run;
      EXPECT_EQ(def(), 0);
      EXPECT_TRUE(purchases->unfinished().empty());
    }
    // A later purchase is granted as usual.
    buyAtk100();
    EXPECT_EQ(atk(), 200);
    SceneManager::instance().reset();
    PrefsStore::resetInstance();
  }
}

TEST_F(PotionShopRunsTest, AGrantTheStoreFileCannotTakeYetStaysPendingAndIsNotRepeated) {
  startRun();
  // Another program holds the prefs file's write lock while the purchase comes in.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  buyAtk100();
  EXPECT_EQ(atk(), 100) << "the player sees the potions at once";
  EXPECT_EQ(purchases->unfinished().size(), 1u) << "not finished while the grant is not stored";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The store closes with the game and saves the grant; the next start only finishes it.
  startRun();
  EXPECT_EQ(atk(), 100);
  EXPECT_TRUE(purchases->unfinished().empty());
}

TEST_F(PotionShopTest, AWatchedAdGivesExactlyOnePotion) {
  openWithPrices();
  adService->initialize();  // as the menu did earlier in the run
  run(ads.initializationDelay);
  int atkBefore = 0, defBefore = 0;
  bool sawAttack = false, sawHealth = false;
  for (int ad = 0; ad < 8; ++ad) {
    run(ads.loadDelay + 0.1f);
    ASSERT_TRUE(adService->isRewardedAdLoaded());
    click(kWindow + "/Ad potion");
    run(ads.adDuration + 0.1f);
    const int gotAtk = atk() - atkBefore, gotDef = def() - defBefore;
    EXPECT_EQ(gotAtk + gotDef, 1) << "ad " << ad;
    sawAttack = sawAttack || gotAtk == 1;
    sawHealth = sawHealth || gotDef == 1;
    atkBefore = atk();
    defBefore = def();
  }
  EXPECT_TRUE(sawAttack && sawHealth) << "both kinds come up over eight seeded ads";
  EXPECT_EQ(prefs().getInt(keys::kPlayerGems), 0);
}

TEST_F(PotionShopTest, WithoutALoadedAdTheAdButtonDoesNothing) {
  ads.rewardedNoFill = true;
  openWithPrices();
  adService->initialize();
  run(1.0f);
  LogCapture log;
  click(kWindow + "/Ad potion");
  run(1.0f);
  EXPECT_EQ(atk() + def(), 0);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace rewards_test

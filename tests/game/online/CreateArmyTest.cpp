// The defense army editor played through the input feed: the coin budget of the player's army
// (the test enemy army is free), the army kept on the device across scene loads and test battles,
// and publishing the army document back to the online menu, also without an account id and when
// the write does not arrive.

#include <optional>
#include <string>
#include <vector>

#include "game/data/IntArrayPrefs.h"
#include "game/data/StoreKeys.h"
#include "game/online/ArmyArray.h"
#include "game/online/CreateArmyPlacer.h"
#include "game/online/OnlineComponents.h"
#include "platform/services/OnlineServices.h"
#include "tests/game/placement/TwoGridFixture.h"

namespace placement_test {
namespace {

using game::ArmyArray;
using game::CreateArmyPlacer;
namespace keys = game::StoreKeys;

constexpr int kPeasant = 0;    // 10 coins
constexpr int kSwordsman = 1;  // 20 coins
constexpr int kBowman = 3;     // 30 coins

class CreateArmyTest : public TwoGridFixture<CreateArmyPlacer> {
 protected:
  void SetUp() override {
    TwoGridFixture::SetUp();
    game::registerOnlineComponents();
    MainThreadQueue::instance().clear();
    OnlineServices::configure({});
    userId = signIn();
    prefs().setString(keys::kUserId, userId);
    prefs().setString(keys::kUserName, "Iron Wolves");
  }
  void TearDown() override {
    TwoGridFixture::TearDown();
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
  }

  std::string signIn() {
    Task<AuthUser> task = OnlineServices::auth().signInAnonymously();
    for (int i = 0; i < 3; ++i)
      MainThreadQueue::instance().drain();
    return task.result().userId;
  }
  void openEditor() { openScene("CreateArmy"); }
  CreateArmyPlacer& editor() { return controller(); }
  void selectTroop(int index) { clickUi(std::string(kTroops) + std::to_string(index)); }
  void clickButton(const std::string& name) { clickUi(std::string(kButtons) + name); }
  std::optional<std::vector<int>> storedArmy() { return ArmyArray::loadPlayerArmy(); }
  std::string coinsShown() { return text("Canvas/Coins"); }
  std::string status() { return text("Canvas/Publish Status"); }
  bool loaded(const std::string& name) {
    return std::find(loadedScenes.begin(), loadedScenes.end(), name) != loadedScenes.end();
  }
  /// The army document `id` as the store holds it now.
  DocumentSnapshot document(const std::string& id) {
    Task<DocumentSnapshot> task =
        OnlineServices::documents().collection("armys").document(id).getSnapshot();
    for (int i = 0; i < 3; ++i)
      MainThreadQueue::instance().drain();
    return task.result();
  }
  /// An army of `count` units of `troop` on cells 0 … count − 1.
  static std::vector<int> armyOf(int troop, int count) {
    std::vector<int> cells = ArmyArray::empty();
    for (int k = 0; k < count; ++k)
      cells[static_cast<size_t>(k)] = troop;
    return cells;
  }

  std::string userId;
};

TEST_F(CreateArmyTest, TheBudgetPaysForThePlayersArmyOnly) {
  openEditor();
  CreateArmyPlacer& e = editor();
  EXPECT_EQ(e.kind(), game::PlacementKind::ArmyEditor);
  EXPECT_EQ(coinsShown(), "2500");
  EXPECT_TRUE(players().empty());
  EXPECT_EQ(e.PlayerArmy, ArmyArray::empty());
  // The campaign's troop buttons: with their cost, later troops locked by the progress.
  EXPECT_TRUE(object(std::string(kTroops) + "0/CostBadge/Cost").activeSelf());

  // Buying and erasing on the player's grid.
  selectTroop(kSwordsman);
  enterCell(0);
  enterCell(2);
  EXPECT_EQ(players().size(), 2u);
  EXPECT_EQ(coinsShown(), "2460");
  enterCell(1);
  enterCell(2);  // erases the swordsman standing there: refunded
  EXPECT_EQ(players().size(), 2u);
  EXPECT_EQ(coinsShown(), "2460");

  // The test enemy army costs nothing and refunds nothing.
  clickButton("Switch");
  enterCell(5);
  enterCell(6);
  enterCell(5);
  EXPECT_EQ(opponents().size(), 1u);
  EXPECT_EQ(e.coins, 2460);
  // Nothing is stored until a battle, a reload or a publish.
  EXPECT_FALSE(prefs().hasKey(keys::kPlayerArmy));

  // Clear on the player's grid refunds the whole army.
  clickButton("Switch");
  clickButton("Clear");
  frames(1);
  EXPECT_TRUE(players().empty());
  EXPECT_EQ(coinsShown(), "2500");
  EXPECT_EQ(opponents().size(), 1u);
}

TEST_F(CreateArmyTest, AStoredArmyIsRebuiltAndATroopBeyondTheCoinsLeftGoesOnlyToTheTestArmy) {
  // 83 bowmen cost 2490: 10 coins are left.
  ASSERT_TRUE(ArmyArray::savePlayerArmy(armyOf(kBowman, 83)));
  openEditor();
  CreateArmyPlacer& e = editor();
  ASSERT_EQ(players().size(), 83u);
  EXPECT_EQ(coinsShown(), "10");
  EXPECT_EQ(e.selected, 0);
  for (GameObject* unit : players())
    EXPECT_EQ(e.unitIndex(*unit), kBowman);
  // The rebuilt units stand on the cells they were saved on.
  clickButton("Switch");
  clickButton("Switch");
  for (int k = 0; k < ArmyArray::kCells; ++k)
    EXPECT_EQ(e.PlayerArmy[static_cast<size_t>(k)], k < 83 ? kBowman : -1) << "cell " << k;

  selectTroop(kBowman);
  enterCell(100);
  EXPECT_EQ(players().size(), 83u);  // refused: 30 > 10
  selectTroop(kPeasant);
  enterCell(101);
  EXPECT_EQ(players().size(), 84u);
  EXPECT_EQ(coinsShown(), "0");
  clickButton("Switch");
  selectTroop(kBowman);
  enterCell(100);
  EXPECT_EQ(opponents().size(), 1u);  // the test army is free
}

TEST_F(CreateArmyTest, TheArmySurvivesATestBattleAndTheReplay) {
  ads.rewardedNoFill = true;
  openEditor();
  selectTroop(kSwordsman);
  enterCell(ArmyArray::cellIndex(3, 5));  // entry 41
  selectTroop(kBowman);
  enterCell(ArmyArray::cellIndex(0, 0));
  clickButton("Switch");
  selectTroop(kPeasant);
  enterCell(ArmyArray::cellIndex(11, 11));
  clickButton("Start");
  ASSERT_TRUE(editor().battleStarted);

  // The start stored the army as it stood.
  std::vector<int> expected = ArmyArray::empty();
  expected[41] = kSwordsman;
  expected[0] = kBowman;
  EXPECT_EQ(storedArmy(), expected);
  ASSERT_TRUE(runUntil([this] { return !editor().battleStarted; }, 60.0f));
  EXPECT_EQ(editor().endPanel->currentStateName(), "Victory");
  run(1.0f);
  // The units left their cells in the battle: the replay keeps the array the battle started with.
  clickUi(std::string(kEndPanel) + "Replay");
  // The pointer leaves before the grid view comes in under it.
  feed.moveTo({4, 4});
  frames(1);
  ASSERT_EQ(loadedScenes.back(), "CreateArmy");
  EXPECT_EQ(storedArmy(), expected);
  waitForButtons();
  CreateArmyPlacer& again = editor();
  EXPECT_EQ(again.PlayerArmy, expected);
  ASSERT_EQ(players().size(), 2u);
  EXPECT_TRUE(opponents().empty());  // the test enemy army is not kept
  EXPECT_EQ(coinsShown(), "2450");
  for (GameObject* unit : players()) {
    const int k = again.positionToGridIndex(unit->transform().position());
    EXPECT_EQ(again.unitIndex(*unit), expected[static_cast<size_t>(k)]);
  }
}

TEST_F(CreateArmyTest, PublishingWritesTheArmyDocumentAndReturnsToTheOnlineMenu) {
  prefs().setInt(keys::kArmyLevel, 25);
  prefs().setInt(keys::kDefenses, 3);
  prefs().setInt(keys::kArmyAttack, 400);
  prefs().setInt(keys::kArmyHealth, 900);
  prefs().setInt(keys::kLevel, 1);
  prefs().setInt(keys::unitLevel(kSwordsman), 4);
  // Published before, and beaten four times since.
  OnlineServices::documents().collection("armys").document(userId).setMerge(
      {{"DefeseLost", intField(4)}, {"userGems", intField(70)}});
  openEditor();
  selectTroop(kSwordsman);
  enterCell(ArmyArray::cellIndex(3, 5));
  clickButton("Publish");
  EXPECT_EQ(status(), "Publishing...");
  run(0.55f);
  EXPECT_FALSE(loaded("OnlineMenu"));
  run(0.2f);
  ASSERT_EQ(loadedScenes.back(), "OnlineMenu");

  std::vector<int> cells = ArmyArray::empty();
  cells[41] = kSwordsman;
  const DocumentSnapshot doc = document(userId);
  ASSERT_TRUE(doc.exists);
  // field, text of the value written
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"ArmyName", "Iron Wolves"},
      {"ArmyLevel", "25"},
      {"DefeseWin", "3"},
      {"DefeseLost", "0"},
      {"ArmyAtkCell", "400"},
      {"ArmyDefCell", "900"},
      {"uid", userId},
      {"TroopsLevels", "[0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"},
      {"ArmyArray", fieldText(intArrayField(cells))},
      {"userLevels", "1"},
      {"userGems", "70"},  // kept by the merge
  };
  for (const auto& [name, value] : fields) {
    ASSERT_TRUE(doc.fields.count(name)) << name;
    EXPECT_EQ(fieldText(doc.fields.at(name)), value) << name;
  }
  EXPECT_EQ(game::CrossSceneInformation::publishedArmy.size(), 10u);
  EXPECT_EQ(game::CrossSceneInformation::publishedArmy.at("ArmyArray").size(), 144u);
  EXPECT_EQ(game::CrossSceneInformation::publishedArmy.at("DefeseWin"), 3);
  EXPECT_EQ(storedArmy(), cells);
}

TEST_F(CreateArmyTest, PublishingWithoutAnAccountIdWritesAFreshDocument) {
  prefs().setString(keys::kUserId, "");
  prefs().setInt(keys::kArmyLevel, 12);
  openEditor();
  selectTroop(kPeasant);
  enterCell(0);
  clickButton("Publish");
  run(0.8f);
  ASSERT_EQ(loadedScenes.back(), "OnlineMenu");
  EXPECT_FALSE(document(userId).exists);
  Task<QuerySnapshot> query =
      OnlineServices::documents().collection("armys").whereAtLeast("ArmyLevel", 0, 10);
  for (int i = 0; i < 3; ++i)
    MainThreadQueue::instance().drain();
  const QuerySnapshot found = query.result();
  ASSERT_EQ(found.documents.size(), 1u);
  const DocumentSnapshot& doc = found.documents[0];
  EXPECT_EQ(doc.id.size(), 20u);
  EXPECT_EQ(fieldText(doc.fields.at("ArmyName")), "Iron Wolves");
  EXPECT_EQ(fieldText(doc.fields.at("uid")), "");
}

TEST_F(CreateArmyTest, APublishThatDoesNotArriveKeepsTheArmyAndTellsThePlayer) {
  openEditor();
  selectTroop(kSwordsman);
  enterCell(7);
  // The session ended meanwhile: the service refuses the write and the read-back.
  OnlineServices::auth().signOut();
  clickButton("Publish");
  run(2.0f);
  EXPECT_FALSE(loaded("OnlineMenu"));
  EXPECT_TRUE(status().starts_with("Publishing failed: ")) << status();
  EXPECT_NE(status().find("press Publish to try again"), std::string::npos);
  EXPECT_EQ(players().size(), 1u);
  EXPECT_EQ((*storedArmy())[7], kSwordsman);
  EXPECT_FALSE(document(userId).exists);

  // Signed in again (the same account), the next press publishes.
  const std::string again = signIn();
  ASSERT_FALSE(again.empty());
  prefs().setString(keys::kUserId, again);
  clickButton("Publish");
  run(0.8f);
  EXPECT_EQ(loadedScenes.back(), "OnlineMenu");
}

}  // namespace
}  // namespace placement_test

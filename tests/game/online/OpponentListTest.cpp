// The armies screen against the embedded services: the opponent rows and the player's own
// document, the attack hand-over, the defense collection, the progress sync and the menu's sync.

#include "game/menu/Menu.h"
#include "game/online/ArmyListPager.h"
#include "game/online/MenuOnline.h"
#include "game/online/VerticalArmyCell.h"
#include "tests/game/online/OnlineFixture.h"

using namespace online_test;
using game::GetArmysPublished;

namespace {

const std::string kArmies = "Canvas/Armies screen";

FieldMap army(const std::string& name, int level, int wins, int losses) {
  return {{"ArmyName", name},
          {"ArmyLevel", intField(level)},
          {"DefeseWin", intField(wins)},
          {"DefeseLost", intField(losses)},
          {"ArmyAtkCell", intField(100 + level)},
          {"ArmyDefCell", intField(1000 + level)},
          {"TroopsLevels", intArrayField({level, 0, 1})},
          {"ArmyArray", intArrayField({-1, 2, -1, 0})}};
}

class OpponentListTest : public OnlineFixture {
 protected:
  std::vector<game::VerticalArmyCell*> rows() {
    std::vector<game::VerticalArmyCell*> out;
    for (Transform* child : armies().ArmyListGroup->children())
      out.push_back(child->gameObject().getComponent<game::VerticalArmyCell>());
    return out;
  }
  // Signs a guest in through the screen and waits for the list.
  std::string signInGuest() {
    loadOnlineMenu();
    click("Canvas/Login screen/Guest");
    wait(0.5f);
    return auth().currentUser()->userId;
  }
};

TEST(OpponentRulesTest, BoundAndGemValueFollowLevelAndLosses) {
  struct Bound {
    int armyLevel, bound;
  };
  for (const Bound& c : {Bound{10, 2}, Bound{100, 45}, Bound{400, 300}, Bound{57, 2}})
    EXPECT_EQ(GetArmysPublished::levelBound(c.armyLevel), c.bound) << c.armyLevel;
  struct Value {
    int level, losses, gems;
  };
  for (const Value& c : {Value{25, 0, 200}, Value{25, 3, 50}, Value{0, 0, 150}, Value{30, 1, 104}})
    EXPECT_EQ(GetArmysPublished::gemValue(c.level, c.losses), c.gems) << c.level << "/" << c.losses;
}

TEST_F(OpponentListTest, RowsShowOtherPlayersArmiesAndTheOwnRecordReachesTheDevice) {
  prefs().setInt(keys::kArmyLevel, 100);  // bound 45
  const std::string anne = publishAs(army("Anne", 60, 2, 0));
  publishAs(army("Bert", 45, 0, 3));
  publishAs(army("Too weak", 44, 0, 0));
  FieldMap noName = army("", 80, 0, 0);
  noName.erase("ArmyName");
  publishAs(noName);  // a document without a shown field gets no row

  loadOnlineMenu();
  click("Canvas/Login screen/Guest");
  wait(0.1f);
  const std::string me = auth().currentUser()->userId;
  armys().document(me).setMerge(army("Mine", 50, 4, 1));
  armies().GetMyCollections();  // once more, now that the own document exists
  wait(0.5f);

  std::map<std::string, game::VerticalArmyCell*> byName;
  for (game::VerticalArmyCell* row : rows()) {
    ASSERT_TRUE(row);
    byName[textOf(row->UserNameCell)] = row;
  }
  ASSERT_EQ(byName.size(), 2u) << "Anne and Bert; not the weak army, the nameless one or mine";
  game::VerticalArmyCell& a = *byName.at("Anne");
  EXPECT_EQ(textOf(a.ArmyLevelCell), "Army LvL. 60");
  EXPECT_EQ(textOf(a.ArmyAtkCell), "Army Attack: 160");
  EXPECT_EQ(textOf(a.ArmyDefCell), "Army Defense: 1060");
  EXPECT_EQ(textOf(a.DefensesWinCell), "Defense Win: 2");
  EXPECT_EQ(textOf(a.AttacksWinCell), "Defense Lost: 0");
  EXPECT_EQ(textOf(a.GemsWinCell), "+270");
  EXPECT_EQ(textOf(byName.at("Bert")->GemsWinCell), "+60");
  EXPECT_EQ(a.EnemyArmy, (std::vector<std::int64_t>{-1, 2, -1, 0}));
  EXPECT_EQ(a.TroopsLevels, (std::vector<std::int64_t>{60, 0, 1}));
  EXPECT_EQ(prefs().getInt(keys::kDefenses), 4);
  EXPECT_EQ(prefs().getInt(keys::kAttacks), 1);
  EXPECT_EQ(a.uidUser, anne);
  EXPECT_FALSE(armies().loginOnlineAlertText->gameObject().activeSelf());
}

TEST_F(OpponentListTest, TheAttackButtonHandsTheRowToTheOnlineBattle) {
  const std::string anne = publishAs(army("Anne", 25, 4, 0));
  signInGuest();
  ASSERT_EQ(rows().size(), 1u);
  click(kArmies + "/List/Rows/" + rows()[0]->gameObject().name + "/Attack button");
  EXPECT_EQ(pendingScene(), "OnlineBattle");
  EXPECT_EQ(game::LoadOnlineArmy::UserName, "Anne");
  EXPECT_EQ(game::LoadOnlineArmy::ArmyLevel, "Army LvL. 25");
  EXPECT_EQ(game::LoadOnlineArmy::DefensesWin, " 4");
  EXPECT_EQ(fieldInt(std::string(game::LoadOnlineArmy::DefensesWin)), 4);
  EXPECT_EQ(game::LoadOnlineArmy::AttacksWin, " 0");
  EXPECT_EQ(game::LoadOnlineArmy::ArmyAtk, "Army Attack: 125");
  EXPECT_EQ(game::LoadOnlineArmy::ArmyDef, "Army Defense: 1025");
  EXPECT_EQ(game::LoadOnlineArmy::GemsWin, "+200");
  EXPECT_EQ(game::LoadOnlineArmy::uidUser, anne);
  EXPECT_EQ(game::LoadOnlineArmy::TroopsEnemyLevels, (std::vector<std::int64_t>{25, 0, 1}));
  EXPECT_EQ(game::LoadOnlineArmy::EnemyArmy, (std::vector<std::int64_t>{-1, 2, -1, 0}));
}

TEST_F(OpponentListTest, CollectingDefenseWinsPaysGemsAndZeroesThemHereAndInTheDocument) {
  const std::string me = signInGuest();
  armys().document(me).setMerge({{"DefeseWin", intField(3)}});
  prefs().setInt(keys::kPlayerGems, 10);
  armies().getMyArmyDocAsync();
  wait(0.1f);
  EXPECT_EQ(textOf(armies().GemsRecolect), "+360");
  EXPECT_EQ(textOf(armies().TextDefenses), "Recolect 3 Defense Win");
  click(kArmies + "/Collect/Collect button");
  EXPECT_EQ(prefs().getInt(keys::kPlayerGems), 370);
  EXPECT_EQ(prefs().getInt(keys::kDefenses), 0);
  EXPECT_EQ(textOf(armies().GemsRecolect), "+0");
  EXPECT_EQ(textOf(armies().TextDefenses), "Recolect 0 Defense Win");
  wait(0.7f);
  Task<DocumentSnapshot> doc = armys().document(me).getSnapshot();
  settle();
  EXPECT_EQ(fieldInt(doc.result().fields.at("DefeseWin")), 0);
}

TEST_F(OpponentListTest, TheProgressSyncOnlyRaisesDeviceValues) {
  struct Case {
    const char* what;
    FieldMap doc;
    int levelBefore, gemsBefore;
    int level, gems, unitLevel1, atkPotions;
  };
  const Case cases[] = {
      {"a second device",
       {{"userLevels", intField(7)},
        {"userGems", intField(30)},
        {"TroopsLevels", intArrayField({0, 4})},
        {"atkPotions", intField(2)}},
       2,
       50,
       7,
       50,
       4,
       2},
      {"only the menu's sync so far",
       {{"userLevels", intField(3)}, {"userGems", intField(80)}},
       5,
       20,
       5,
       80,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(PrefsStore::kInMemory);
    prefs().setInt(keys::kLevel, c.levelBefore);
    prefs().setInt(keys::kPlayerGems, c.gemsBefore);
    LogCapture log;
    const std::string me = signInGuest();
    armys().document(me).setMerge(c.doc);
    armies().getMyArmyDocAsync();
    wait(0.1f);
    EXPECT_EQ(prefs().getInt(keys::kLevel), c.level);
    EXPECT_EQ(prefs().getInt(keys::kPlayerGems), c.gems);
    EXPECT_EQ(prefs().getInt(keys::unitLevel(1)), c.unitLevel1);
    EXPECT_EQ(prefs().getInt(keys::kAtkPotions), c.atkPotions);
    EXPECT_TRUE(log.contains("--------------------- SYNC END ----------------"));
    auth().signOut();
    settle();
  }
}

TEST_F(OpponentListTest, AFailedQueryLogsAndBuildsNoRows) {
  publishAs(army("Anne", 25, 0, 0));
  signInGuest();
  game::GetArmysPublished& screen = armies();
  const size_t rowsBefore = rows().size();
  auth().signOut();  // the service now refuses reads
  wait(0.1f);
  LogCapture log;
  screen.GetMyCollections();
  screen.getMyArmyDocAsync();
  wait(0.5f);
  EXPECT_EQ(log.count("FAIL TO GET"), 2);
  EXPECT_EQ(screen.ArmyListGroup->childCount(), rowsBefore) << "no rows added";
}

TEST_F(OpponentListTest, TheMenuSyncsLevelAndGemsOnlyForASignedInPlayer) {
  game::MenuOnline::install();
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    std::string me;
    if (signedIn) {
      auth().signInAnonymously();
      settle();
      me = auth().currentUser()->userId;
      prefs().setString(keys::kUserId, me);
    }
    prefs().setInt(keys::kLevel, 3);
    prefs().setInt(keys::kPlayerGems, 77);
    scene.reset();
    scene = SceneFile::loadScene("Menu");
    frame();
    game::Menu& menu = *scene->findObjectOfType<game::Menu>();
    LogCapture log;
    game::MenuOnline::writeCloudGemsLevelsPotions(menu);
    wait(0.8f);
    if (!signedIn) {
      EXPECT_FALSE(log.contains("SYNC DATA FOR: "));
      continue;
    }
    EXPECT_TRUE(log.contains("SYNC DATA FOR: " + me));
    Task<DocumentSnapshot> doc = armys().document(me).getSnapshot();
    settle();
    EXPECT_EQ(fieldInt(doc.result().fields.at("userLevels")), 3);
    EXPECT_EQ(fieldInt(doc.result().fields.at("userGems")), 77);
  }
}

}  // namespace

namespace {

TEST_F(OpponentListTest, TheListShowsAScreenfulOfRowsAtATimeAndSaysWhenItIsEmpty) {
  signInGuest();
  const auto emptyShown = [&] { return object(kArmies + "/List/Empty").activeSelf(); };
  EXPECT_TRUE(emptyShown()) << "nobody else has published yet";
  EXPECT_EQ(textOf(kArmies + "/List/Position"), "");
  auth().signOut();
  wait(0.1f);

  for (int i = 0; i < 12; ++i)
    publishAs(army("Army " + std::to_string(i), 10 + i, 0, 0));
  signInGuest();
  const auto& pager = *scene->findObjectOfType<game::ArmyListPager>();
  const int visible = pager.visibleRows();
  ASSERT_GE(visible, 3);
  ASSERT_LT(visible, 12) << "twelve rows do not fit at once";
  const auto shownRows = [&] {
    std::vector<int> out;
    int index = 0;
    for (Transform* row : armies().ArmyListGroup->children()) {
      if (row->gameObject().activeSelf()) out.push_back(index);
      ++index;
    }
    return out;
  };
  const auto window = [](int first, int count) {
    std::vector<int> out;
    for (int i = first; i < first + count; ++i)
      out.push_back(i);
    return out;
  };
  EXPECT_FALSE(emptyShown());
  EXPECT_EQ(shownRows(), window(0, visible));
  EXPECT_EQ(textOf(kArmies + "/List/Position"), "1-" + std::to_string(visible) + " of 12");
  EXPECT_FALSE(shown(kArmies + "/List/Up"));

  const Vec2 overList = ui::placementOf(object(kArmies + "/List")).screen().center();
  feed.moveTo(overList);
  feed.wheel(-1);
  frame();
  EXPECT_EQ(shownRows(), window(1, visible)) << "a wheel notch moves one row";
  click(kArmies + "/List/Down");
  EXPECT_EQ(shownRows(), window(1 + visible, std::min(visible, 12 - 1 - visible)));
  click(kArmies + "/List/Down");
  click(kArmies + "/List/Down");
  EXPECT_EQ(shownRows(), window(12 - visible, visible)) << "the last screenful ends the list";
  EXPECT_FALSE(shown(kArmies + "/List/Down"));
  click(kArmies + "/List/Up");
  EXPECT_TRUE(shown(kArmies + "/List/Down"));
}

}  // namespace

// The online attack played through the input feed against an opponent published in the embedded
// online services: his army rebuilt at his levels with their labels, the fixed budget, the potion
// buttons, the results written into his document and the player's potions into the player's,
// the gems of a victory, a write that does not reach the store, and the ways out.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/battle/Unit.h"
#include "game/data/LevelScaling.h"
#include "game/online/CharacterPlacementOnline.h"
#include "game/online/EnemyArmyOnline.h"
#include "game/online/LoadOnlineArmy.h"
#include "game/online/OnlineComponents.h"
#include "game/online/PendingWrites.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/services/OnlineServices.h"
#include "tests/game/placement/LevelFixture.h"

namespace online_battle_test {
namespace {

using namespace placement_test;
using game::CharacterPlacementOnline;
using game::LoadOnlineArmy;

constexpr const char* kGamePanel = "Canvas/Game Panel/";
constexpr const char* kGridCells = "Canvas/Grid View/Grid Panel/";

// Roster indices of the scene's troops used here.
constexpr int kPeasant = 0;
constexpr int kBowman = 3;

// Service answers reach the game between frames; a few drains deliver chained ones.
void settle() {
  for (int i = 0; i < 3; ++i)
    MainThreadQueue::instance().drain();
}
std::string signIn() {
  Task<AuthUser> user = OnlineServices::auth().signInAnonymously();
  settle();
  return user.result().userId;
}

class OnlineBattleTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    game::registerOnlineComponents();
    OnlineServices::configure({});
    LoadOnlineArmy::reset();
    // The opponent publishes his army, then the attacker signs in.
    opponent = signIn();
    armys().document(opponent).setMerge({{"uid", std::string(opponent)},
                                         {"DefeseWin", intField(2)},
                                         {"DefeseLost", intField(0)},
                                         {"ArmyLevel", intField(25)}});
    OnlineServices::auth().signOut();
    settle();
    attacker = signIn();
    prefs().setString("UserId", attacker);
    chooseOpponent(std::vector<std::int64_t>(144, -1), {});
  }
  void TearDown() override {
    LevelFixture::TearDown();
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
    LoadOnlineArmy::reset();
  }

  static CollectionReference armys() { return OnlineServices::documents().collection("armys"); }
  /// A field of a stored document as an int (-1 when absent).
  int stored(const std::string& id, const std::string& field) {
    Task<DocumentSnapshot> read = armys().document(id).getSnapshot();
    settle();
    const auto fields = read.result().fields;
    const auto it = fields.find(field);
    return it == fields.end() ? -1 : fieldInt(it->second);
  }

  /// What the opponent list hands over for the chosen row.
  void chooseOpponent(std::vector<std::int64_t> army, std::vector<std::int64_t> levels) {
    LoadOnlineArmy::UserName = "Iron Wolves";
    LoadOnlineArmy::ArmyLevel = "Army LvL. 25";
    LoadOnlineArmy::DefensesWin = " 2";
    LoadOnlineArmy::AttacksWin = " 0";
    LoadOnlineArmy::GemsWin = "+120";
    LoadOnlineArmy::uidUser = opponent;
    LoadOnlineArmy::EnemyArmy = std::move(army);
    LoadOnlineArmy::TroopsEnemyLevels = std::move(levels);
  }

  void openAttack() {
    if (!adService) {
      auto service = std::make_unique<HouseAdService>(ads);
      adService = service.get();
      AdService::install(std::move(service));
    }
    Resources::instance().put<game::LevelData>(game::kCampaignLevelData, data);
    SceneManager::instance().loadNow("OnlineBattle");
    // The troop buttons come in one by one.
    run(1.5f);
  }
  CharacterPlacementOnline& attack() {
    auto* controller = scene().findObjectOfType<CharacterPlacementOnline>();
    if (!controller) throw std::runtime_error("no CharacterPlacementOnline");
    return *controller;
  }
  std::vector<GameObject*> opponentUnits() {
    std::vector<GameObject*> units;
    for (const auto& ref : scene().findObjectOfType<game::EnemyArmyOnline>()->spawnedEnemies)
      if (GameObject* unit = ref.get(); unit && !unit->destroyRequested()) units.push_back(unit);
    return units;
  }
  /// Places a unit of the selected troop by moving the pointer onto grid view cell `index`.
  GameObject* placeOnCell(int index) {
    const size_t before = placed().size();
    feed.hover(uiPoint(std::string(kGridCells) + std::to_string(index)));
    frame();
    return placed().size() > before ? placed().back() : nullptr;
  }
  /// Places one unit and starts the battle.
  void placeAndStart() {
    ASSERT_TRUE(placeOnCell(70));
    clickUi(std::string(kButtons) + "Start");
    ASSERT_TRUE(attack().battleStarted);
  }
  /// Plays against an empty army: started, won at once, the end panel in.
  void winAtOnce() {
    openAttack();
    placeAndStart();
    ASSERT_TRUE(runUntil([this] { return !attack().battleStarted; }, 2.0f));
    ASSERT_EQ(endState(), "Victory");
    run(1.0f);
  }
  bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
  ui::Button& button(const std::string& name) {
    return component<ui::Button>(std::string(kGamePanel) + name);
  }

  std::string opponent;
  std::string attacker;
};

TEST_F(OnlineBattleTest, TheOpponentsArmyIsRebuiltAtHisLevelsWithLabelsFacingTheAttacker) {
  // The opponent's levels: Peasant 5, Bowman 0. Cell 12 i + j stands at (12 - 2i, 12 - 2j) from
  // the spawner. Entries that are no roster index, or have no level, are empty cells.
  std::vector<std::int64_t> army(144, -1);
  army[0] = kPeasant;    // i 0, j 0
  army[13] = kBowman;    // i 1, j 1
  army[143] = kPeasant;  // i 11, j 11
  army[50] = 99;         // no such troop
  army[51] = 11;         // a troop beyond the levels list
  chooseOpponent(army, {5, 0, 0, 0});
  openAttack();

  struct Case {
    int i, j;
    int troop;
    int level;
  };
  // cell    troop     level
  const Case cases[] = {{0, 0, kPeasant, 5}, {1, 1, kBowman, 0}, {11, 11, kPeasant, 5}};
  const std::vector<GameObject*> units = opponentUnits();
  ASSERT_EQ(units.size(), std::size(cases));
  EXPECT_EQ(enemies(), 3);
  const Vec3 p = scene().findObjectOfType<game::EnemyArmyOnline>()->transform().position();
  for (size_t k = 0; k < units.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(k);
    GameObject& unit = *units[k];
    const GameObject& original = *attack().troops[static_cast<size_t>(c.troop)].deployableTroops;
    EXPECT_EQ(unit.name, original.name + "(Clone)");
    EXPECT_NEAR(unit.transform().position().x, p.x + 12.0f - 2.0f * static_cast<float>(c.i), 1e-3);
    EXPECT_NEAR(unit.transform().position().z, p.z + 12.0f - 2.0f * static_cast<float>(c.j), 1e-3);
    EXPECT_TRUE(unit.compareTag("Enemy"));
    const auto* fighter = unit.getComponent<game::Unit>();
    const auto* base = original.getComponent<game::Unit>();
    ASSERT_TRUE(fighter && base);
    EXPECT_EQ(fighter->attackTag, "Knight");
    // The owner's level, 1 + level / 25 times the template's values.
    const float scale = 1.0f + static_cast<float>(c.level) / 25.0f;
    EXPECT_FLOAT_EQ(fighter->damage, base->damage * scale);
    EXPECT_FLOAT_EQ(fighter->lives, base->lives * scale);
    // Inert until the battle starts, the health bar hidden and the label shown above it.
    EXPECT_FALSE(fighter->enabled());
    const Transform* health = unit.transform().find("Health");
    ASSERT_TRUE(health);
    EXPECT_FALSE(health->gameObject().activeSelf());
    const Transform* label = unit.transform().find("Level Label(Clone)");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->gameObject().activeInHierarchy());
    EXPECT_EQ(label->gameObject().getComponent<ui::Text>()->text,
              "LvL. " + std::to_string(c.level));
    EXPECT_NEAR(label->position().y, health->position().y + 0.28f, 1e-3);
  }

  // The player's own units carry no label.
  GameObject* mine = placeOnCell(70);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->transform().find("Level Label(Clone)"), nullptr);
  // The battle wakes the opponent's units and they keep their labels.
  clickUi(std::string(kButtons) + "Start");
  ASSERT_TRUE(attack().battleStarted);
  for (GameObject* unit : opponentUnits()) {
    EXPECT_TRUE(unit->getComponent<game::Unit>()->enabled());
    EXPECT_TRUE(unit->transform().find("Level Label(Clone)")->gameObject().activeInHierarchy());
  }
}

TEST_F(OnlineBattleTest, TheAttackPlaysAFixedBudgetOnATwelveByTwelveGridAgainstTheChosenRow) {
  prefs().setInt("level", 0);
  openAttack();
  EXPECT_EQ(attack().kind(), game::PlacementKind::Online);
  EXPECT_EQ(attack().documentId, opponent);
  EXPECT_EQ(text("Canvas/Level Info"), "Iron Wolves Level Army LvL. 25");
  EXPECT_EQ(coins(), 2500);
  EXPECT_EQ(text("Canvas/Coins"), "2500");
  EXPECT_EQ(attack().gemsReward, 120);
  EXPECT_EQ(attack().gridSize, 12);
  EXPECT_EQ(attack().gridPanel->childCount(), 144 + 1);  // the cells and the marker
  // No demo character follows the pointer; the grid view is open to place with.
  EXPECT_EQ(attack().currentDemoCharacter.get(), nullptr);
  EXPECT_TRUE(attack().grid->getBool("show"));

  // Placing costs the troop's coins; the panel's toggle takes the grid view with it.
  ASSERT_TRUE(placeOnCell(70));
  EXPECT_EQ(coins(), 2500 - attack().troops[kPeasant].troopCosts);
  clickUi(std::string(kButtons) + "Panel Button");
  run(0.5f);
  EXPECT_FALSE(attack().grid->getBool("show"));
  clickUi(std::string(kButtons) + "Panel Button");
  run(0.5f);
  EXPECT_TRUE(attack().grid->getBool("show"));
}

TEST_F(OnlineBattleTest, PotionButtonsHiddenAtZeroLockedUntilSixAndAHalfSecondsUsableOnce) {
  struct Case {
    int atk, def;
  };
  // held: attack  defense
  const Case cases[] = {{0, 2}, {1, 0}, {3, 1}};
  std::vector<std::int64_t> army(144, -1);
  // A far-off bowman keeps the battle running past the potions' delay.
  army[0] = kBowman;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.atk) + " " + std::to_string(c.def));
    prefs().setInt("atkPotions", c.atk);
    prefs().setInt("defPotions", c.def);
    chooseOpponent(army, {0, 0, 0, 0});
    openAttack();
    EXPECT_EQ(shown(std::string(kGamePanel) + "Attack Potion"), c.atk > 0);
    EXPECT_EQ(shown(std::string(kGamePanel) + "Health Potion"), c.def > 0);
    placeAndStart();
    // Neither side falls before the potions are tried.
    for (game::Unit* u : scene().findObjectsOfType<game::Unit>())
      u->lives = 1.0e6f;
    GameObject* unit = placed().front();
    const auto* fighter = unit->getComponent<game::Unit>();
    const float damage = fighter->damage;
    const std::string potion = c.atk > 0 ? "Attack Potion" : "Health Potion";

    // Locked before 6.5 s of game time.
    run(6.0f);
    EXPECT_FALSE(button(potion).interactable);
    clickUi(std::string(kGamePanel) + potion);
    EXPECT_EQ(prefs().getInt("atkPotions"), c.atk);
    EXPECT_EQ(prefs().getInt("defPotions"), c.def);
    EXPECT_FLOAT_EQ(fighter->damage, damage);
    run(0.6f);
    ASSERT_TRUE(attack().battleStarted);
    EXPECT_TRUE(button(potion).interactable);
    // A kind the player holds none of stays hidden.
    EXPECT_EQ(shown(std::string(kGamePanel) + "Attack Potion"), c.atk > 0);
    EXPECT_EQ(shown(std::string(kGamePanel) + "Health Potion"), c.def > 0);

    // Used once: the count drops, the effect doubles, the tint shows; a second click does nothing.
    const auto* body = unit->getComponentInChildren<MeshRenderer>(true);
    const Color before = body->materials[0].color;
    // Paused, so that no blow falls between the reading and the clicks.
    Time::timeScale = 0.0f;
    const float livesNow = fighter->lives;
    clickUi(std::string(kGamePanel) + potion);
    clickUi(std::string(kGamePanel) + potion);
    Time::timeScale = 1.0f;
    EXPECT_FALSE(button(potion).interactable);
    const Color after = body->materials[0].color;
    EXPECT_EQ(body->materials[0].shader, "Unlit/UnlitAlphaWithFade");
    EXPECT_FLOAT_EQ(after.a, 0.8f);
    if (c.atk > 0) {
      EXPECT_EQ(prefs().getInt("atkPotions"), c.atk - 1);
      EXPECT_EQ(prefs().getInt("defPotions"), c.def);
      EXPECT_FLOAT_EQ(fighter->damage, 2.0f * damage);
      EXPECT_NEAR(after.r, before.r + 0.65f, 1e-4);
      EXPECT_NEAR(after.b, before.b, 1e-4);
    } else {
      EXPECT_EQ(prefs().getInt("defPotions"), c.def - 1);
      EXPECT_FLOAT_EQ(fighter->damage, damage);
      EXPECT_NEAR(fighter->lives, 2.0f * livesNow, 1e-3);
      EXPECT_NEAR(after.b, before.b + 0.65f, 1e-4);
      EXPECT_NEAR(after.r, before.r, 1e-4);
    }
  }
}

TEST_F(OnlineBattleTest, VictoryPaysTheRowsGemsWritesDefeseLostAndTheNewPotionCountReplayAlike) {
  prefs().setInt("atkPotions", 4);
  prefs().setInt("defPotions", 1);
  winAtOnce();
  EXPECT_EQ(prefs().getInt("playerGems"), 120);
  EXPECT_EQ(text(std::string(kEndPanel) + "Gems Reward"), "+120");
  EXPECT_EQ(stored(opponent, "DefeseLost"), 1);
  EXPECT_EQ(stored(opponent, "DefeseWin"), 2);
  EXPECT_EQ(stored(attacker, "atkPotions"), 4);
  EXPECT_EQ(stored(attacker, "defPotions"), 1);
  EXPECT_EQ(text(std::string(kEndPanel) + "Result Status"), CharacterPlacementOnline::kSent);
  EXPECT_EQ(game::PendingWrites::count(), 0);
  // The progress is not touched.
  EXPECT_EQ(prefs().getInt("level"), 0);

  // Replaying fights the same opponent: the same value written again, the same gems paid again.
  clickUi(std::string(kEndPanel) + "Replay");
  run(0.5f);
  ASSERT_EQ(loadedScenes.back(), "OnlineBattle");
  EXPECT_EQ(attack().documentId, opponent);
  placeAndStart();
  ASSERT_TRUE(runUntil([this] { return !attack().battleStarted; }, 2.0f));
  run(1.0f);
  EXPECT_EQ(prefs().getInt("playerGems"), 240);
  EXPECT_EQ(stored(opponent, "DefeseLost"), 1);

  // The way out leads back to the opponent list after the fade.
  clickUi(std::string(kEndPanel) + "Next Level");
  run(0.3f);
  EXPECT_EQ(loadedScenes.back(), "OnlineBattle");
  run(0.5f);
  EXPECT_EQ(loadedScenes.back(), "OnlineMenu");
}

TEST_F(OnlineBattleTest, DefeatWritesDefeseWinAndPaysNothing) {
  std::vector<std::int64_t> army(144, -1);
  army[0] = kBowman;
  chooseOpponent(army, {0, 0, 0, 0});
  prefs().setInt("defPotions", 2);
  openAttack();
  placeAndStart();
  // The player's last unit falls.
  scene().destroy(placed().front());
  ASSERT_TRUE(runUntil([this] { return !attack().battleStarted; }, 2.0f));
  run(1.0f);
  EXPECT_EQ(endState(), "Defeat");
  EXPECT_EQ(prefs().getInt("playerGems"), 0);
  EXPECT_EQ(stored(opponent, "DefeseWin"), 3);
  EXPECT_EQ(stored(opponent, "DefeseLost"), 0);
  EXPECT_EQ(stored(attacker, "defPotions"), 2);
}

TEST_F(OnlineBattleTest, AResultTheStoreRefusedIsKeptToldAndSentAtTheNextStart) {
  openAttack();
  placeAndStart();
  // The connection is lost (the store refuses a caller it does not know) as the battle ends.
  OnlineServices::auth().signOut();
  settle();
  ASSERT_TRUE(runUntil([this] { return !attack().battleStarted; }, 2.0f));
  run(1.0f);
  EXPECT_EQ(endState(), "Victory");
  EXPECT_EQ(prefs().getInt("playerGems"), 120);
  EXPECT_EQ(text(std::string(kEndPanel) + "Result Status"), CharacterPlacementOnline::kKept);
  EXPECT_EQ(game::PendingWrites::count(), 2);
  EXPECT_EQ(fieldInt(game::PendingWrites::kept("armys", opponent).at("DefeseLost")), 1);

  // Back online: the next start of the attack sends what was kept.
  Task<AuthUser> again = OnlineServices::auth().signInAnonymously();
  settle();
  prefs().setString("UserId", again.result().userId);
  EXPECT_EQ(stored(opponent, "DefeseLost"), 0);
  clickUi(std::string(kEndPanel) + "Replay");
  run(0.5f);
  settle();
  EXPECT_EQ(stored(opponent, "DefeseLost"), 1);
  // The old account's potion write is refused (nobody may write another player's document) and
  // dropped rather than sent again at every start.
  EXPECT_EQ(game::PendingWrites::count(), 0);
}

}  // namespace
}  // namespace online_battle_test

namespace online_battle_test {
namespace {

// The kept writes against a server that is down, then the same data folder's embedded store.
class PendingWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrefsStore::resetInstance();
    PrefsStore::setInstancePath(std::string(PrefsStore::kInMemory));
    MainThreadQueue::instance().clear();
    folder = std::filesystem::temp_directory_path() /
             ("ironfield-pending-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    OnlineServices::reset();
    MainThreadQueue::instance().clear();
    PrefsStore::resetInstance();
    std::filesystem::remove_all(folder);
  }
  static DocumentReference army(const std::string& id) {
    return OnlineServices::documents().collection("armys").document(id);
  }
  /// Sends through PendingWrites and waits (real time: the answer comes over the network) for
  /// the store's answer; returns whether it holds the write.
  static bool sendAndWait(const std::string& id, FieldMap fields) {
    std::optional<bool> answer;
    game::PendingWrites::send(army(id), fields, [&answer](bool stored) { answer = stored; });
    for (int i = 0; i < 1000 && !answer; ++i) {
      MainThreadQueue::instance().drain();
      if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(answer.has_value()) << "no answer from the store";
    return answer.value_or(true);
  }

  /// Back on this machine's store (the attacker signed in there again): sends what was kept and
  /// reads document `id`.
  FieldMap flushAtHomeAndRead(const std::string& id) {
    OnlineServices::configure({folder, "", 8.0f});
    settle();
    if (!OnlineServices::auth().currentUser()) signIn();
    game::PendingWrites::flush();
    settle();
    Task<DocumentSnapshot> read = army(id).getSnapshot();
    settle();
    return read.result().fields;
  }

  std::filesystem::path folder;
};

TEST_F(PendingWritesTest, AWriteToAServerThatIsDownIsKeptAndArrivesOnceAStoreTakesIt) {
  // The defender publishes on this machine's store; the attacker signs in there.
  OnlineServices::configure({folder, "", 8.0f});
  const std::string defender = signIn();
  army(defender).setMerge({{"DefeseLost", intField(0)}});
  OnlineServices::auth().signOut();
  settle();
  signIn();

  // The server is down: each result is kept, a newer value replacing the older one.
  OnlineServices::configure({folder, "http://127.0.0.1:1", 2.0f});
  EXPECT_FALSE(sendAndWait(defender, {{"DefeseLost", intField(2)}}));
  EXPECT_FALSE(sendAndWait(defender, {{"DefeseLost", intField(1)}}));
  EXPECT_EQ(game::PendingWrites::count(), 1);
  EXPECT_EQ(fieldInt(game::PendingWrites::kept("armys", defender).at("DefeseLost")), 1);

  // A store that takes it (the attacker signed in there again): the kept write arrives and is
  // forgotten.
  const FieldMap stored = flushAtHomeAndRead(defender);
  EXPECT_EQ(game::PendingWrites::count(), 0);
  EXPECT_EQ(fieldInt(stored.at("DefeseLost")), 1);
}

TEST_F(PendingWritesTest, AKeptWriteTheStoreRefusesIsDroppedAndTheOthersStillArrive) {
  struct Case {
    std::string what;
    FieldMap kept;                             // written while the server is down
    std::map<std::string, std::int64_t> then;  // the defender's document after the flush
  };
  const Case cases[] = {
      // The defender collected meanwhile: a count more than one above the stored one.
      {"stale count", {{"DefeseWin", intField(3)}}, {{"DefeseWin", 0}, {"ArmyLevel", 4}}},
      {"another player's field", {{"ArmyLevel", intField(9)}}, {{"ArmyLevel", 4}}},
      {"refused beside a good one",
       {{"DefeseWin", intField(3)}, {"DefeseLost", intField(1)}},
       {{"DefeseWin", 0}, {"DefeseLost", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnlineServices::configure({folder, "", 8.0f});
    const std::string defender = signIn();
    army(defender).setMerge(
        {{"DefeseWin", intField(0)}, {"DefeseLost", intField(0)}, {"ArmyLevel", intField(4)}});
    OnlineServices::auth().signOut();
    settle();
    signIn();
    OnlineServices::configure({folder, "http://127.0.0.1:1", 2.0f});
    EXPECT_FALSE(sendAndWait(defender, c.kept));
    EXPECT_EQ(game::PendingWrites::count(), 1);

    const FieldMap stored = flushAtHomeAndRead(defender);
    EXPECT_EQ(game::PendingWrites::count(), 0);
    for (const auto& [name, value] : c.then)
      EXPECT_EQ(fieldInt(stored.at(name)), value) << name;
    // Not sent again at the next start.
    game::PendingWrites::flush();
    settle();
    EXPECT_EQ(game::PendingWrites::count(), 0);
    OnlineServices::auth().signOut();
    settle();
  }
}

}  // namespace
}  // namespace online_battle_test

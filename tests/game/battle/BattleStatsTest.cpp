#include <gtest/gtest.h>

#include <numeric>

#include "game/battle/BattleStats.h"
#include "tests/game/battle/BattleFixture.h"

using namespace game;
using platform::GameObject;
using testing_support::BattleFixture;

namespace {

const TroopBattleLine* line(const std::vector<TroopBattleLine>& side, const std::string& troop) {
  for (const TroopBattleLine& t : side)
    if (t.troop == troop) return &t;
  return nullptr;
}

template <class F>
double sum(const std::vector<TroopBattleLine>& side, F field) {
  return std::accumulate(side.begin(), side.end(), 0.0,
                         [&](double total, const TroopBattleLine& t) { return total + field(t); });
}

}  // namespace

TEST(BattleStatsTest, TroopNamesDropCloneSuffixesAndTheEnemyPrefix) {
  // unit object name -> troop
  const std::pair<const char*, const char*> cases[] = {
      {"Swordsman(Clone)", "Swordsman"},
      {"EnemyKnight(Clone)(Clone)", "Knight"},
      {"Ballista", "Ballista"},
      {"Enemy", "Enemy"},
  };
  for (const auto& [unit, troop] : cases)
    EXPECT_EQ(BattleStats::troopName(unit), troop) << unit;
}

TEST(BattleStatsTest, KillsGoToTheLastHitterAndOverkillIsNotCounted) {
  platform::Scene scene{"stats"};
  BattleStats stats(scene);
  const int a = stats.enlist("Swordsman(Clone)", "Knight");
  const int b = stats.enlist("Bowman(Clone)", "Knight");
  const int victim = stats.enlist("EnemyPeasant(Clone)", "Enemy");
  stats.hit(a, victim, 30.0f);
  stats.hit(b, victim, 15.0f);
  stats.died(victim);
  stats.died(victim);  // a second report of the same death changes nothing
  const BattleReport report = stats.report(0.0);
  ASSERT_EQ(report.player.size(), 2u);
  EXPECT_EQ(line(report.player, "Swordsman")->kills, 0);
  EXPECT_EQ(line(report.player, "Bowman")->kills, 1);
  EXPECT_DOUBLE_EQ(line(report.player, "Swordsman")->damageDealt, 30.0);
  EXPECT_DOUBLE_EQ(line(report.enemy, "Peasant")->damageTaken, 45.0);
  EXPECT_EQ(line(report.enemy, "Peasant")->survivors, 0);
  EXPECT_EQ(report.bestTroop, "Bowman");
  EXPECT_TRUE(report.bestIsPlayer);
}

// Three swordsmen against two peasants, fought out by the real units: every count follows from
// the events of the fight (who came to life, who died, what each hit took).
TEST(BattleStatsTest, AFoughtBattleAddsUpOnBothSides) {
  BattleFixture f;
  for (int i = 0; i < 3; ++i)
    f.spawn("Swordsman", -4.0f, -2.0f + 2.0f * static_cast<float>(i), "Knight", 90);
  for (int i = 0; i < 2; ++i)
    f.spawn("EnemyPeasant", 4.0f, -1.0f + 2.0f * static_cast<float>(i), "Enemy", 270);
  const double start = platform::Time::time;
  f.simulateUntil([&] { return f.scene.countWithTag("Enemy") == 0; }, 60.0f);
  ASSERT_EQ(f.scene.countWithTag("Enemy"), 0);
  f.simulate(0.5f);  // the last death is counted at the end of its frame
  auto& stats = f.scene.system<BattleStats>();
  stats.finish(platform::Time::time);
  const BattleReport report = stats.report(platform::Time::time);

  const TroopBattleLine* swordsmen = line(report.player, "Swordsman");
  const TroopBattleLine* peasants = line(report.enemy, "Peasant");
  ASSERT_TRUE(swordsmen && peasants);
  EXPECT_EQ(swordsmen->placed, 3);
  EXPECT_EQ(peasants->placed, 2);
  EXPECT_EQ(peasants->survivors, 0);
  EXPECT_EQ(swordsmen->survivors, f.scene.countWithTag("Knight"));
  EXPECT_EQ(swordsmen->kills, 2) << "only swordsmen hit the peasants";
  // Both peasants died with less than one point of health left, so each lost 44 to 45 points.
  EXPECT_GT(peasants->damageTaken, 2 * 44.0);
  EXPECT_LE(peasants->damageTaken, 2 * 45.0);
  EXPECT_DOUBLE_EQ(swordsmen->damageDealt, peasants->damageTaken);
  EXPECT_DOUBLE_EQ(peasants->damageDealt, swordsmen->damageTaken);
  EXPECT_EQ(report.bestTroop, "Swordsman");
  EXPECT_GT(report.durationSeconds, 0.0);
  EXPECT_LE(report.durationSeconds, platform::Time::time - start);
  EXPECT_NE(report.toText().find("stats player Swordsman placed 3 survivors"), std::string::npos)
      << report.toText();
}

#include <gtest/gtest.h>

#include "game/battle/Arrow.h"
#include "game/battle/Archer.h"
#include "game/battle/Effects.h"
#include "platform/physics/Rigidbody.h"
#include "tests/game/battle/BattleFixture.h"

using namespace game;
using platform::GameObject;
using platform::Vec3;
using testing_support::BattleFixture;

namespace {

struct Outcome {
  std::string winner;
  float duration;
  std::vector<Vec3> survivors;
};

Outcome mixedBattle(uint32_t seed) {
  BattleFixture f(seed, {.size = 80.0f, .relief = 0.6f});
  ArmyDef knights{{"Swordsman", "Spearman", "Bowman", "Peasant"}, 16, {-12, 0, 0}, 2.0f, 4, 90, "Knight"};
  ArmyDef enemies{{"EnemyPeasant", "EnemySwordsman", "EnemyBowman", "EnemySpearman"}, 16, {12, 0, 0}, 2.0f, 4, 270, "Enemy"};
  spawnArmy(f.scene, knights);
  spawnArmy(f.scene, enemies);
  Outcome outcome;
  outcome.duration = f.simulateUntil(
      [&] { return f.scene.countWithTag("Knight") == 0 || f.scene.countWithTag("Enemy") == 0; }, 240.0f);
  outcome.winner = f.scene.countWithTag("Knight") > 0 ? "Knight" : "Enemy";
  for (const char* tag : {"Knight", "Enemy"})
    for (GameObject* o : f.scene.findWithTag(tag)) outcome.survivors.push_back(o->transform().position());
  return outcome;
}

}  // namespace

TEST(BattleTest, MixedArmiesFightToOneSidesEndTheSameWayEveryTime) {
  const Outcome a = mixedBattle(11);
  ASSERT_LT(a.duration, 240.0f) << "the battle must end";
  EXPECT_FALSE(a.survivors.empty());
  const Outcome b = mixedBattle(11);
  EXPECT_EQ(a.winner, b.winner);
  EXPECT_EQ(a.duration, b.duration);
  ASSERT_EQ(a.survivors.size(), b.survivors.size());
  for (size_t i = 0; i < a.survivors.size(); ++i) EXPECT_EQ(a.survivors[i], b.survivors[i]) << i;
}

TEST(BattleTest, ArrowsPassOwnSideStickInTheOtherAndHitForHalfDamage) {
  for (float distance : {6.0f, 11.0f}) {
    BattleFixture f;
    GameObject& archer = f.spawn("Bowman", 0, 0, "Knight", 90);
    GameObject& friendInFront = f.spawn("Swordsman", 2.5f, 0, "Knight");
    GameObject& target = f.spawn("EnemySwordsman", distance, 0, "Enemy");
    for (GameObject* o : {&friendInFront, &target}) f.unit(*o).setEnabled(false);
    f.unit(target).lives = 1000.0f;
    const float friendLives = f.unit(friendInFront).lives;
    bool stuck = false;
    f.simulateUntil([&] {
      for (auto* arrow : f.scene.findObjectsOfType<Arrow>())
        if (arrow->transform().parent() == &target.transform()) stuck = true;
      return stuck;
    }, 8.0f);
    EXPECT_TRUE(stuck) << "an arrow sticks in the enemy at distance " << distance;
    EXPECT_FLOAT_EQ(f.unit(friendInFront).lives, friendLives) << "arrows pass their own side";
    const float lost = 1000.0f - f.unit(target).lives;
    const float half = 0.5f * f.unit(archer).damage;
    // Melee damage cannot reach this far; every arrow takes exactly half the archer's damage.
    EXPECT_GT(lost, 0.0f);
    EXPECT_NEAR(std::fmod(lost, half), 0.0f, 1e-3f);
  }
}

TEST(BattleTest, AnArcherShootsOnlyWithATarget) {
  BattleFixture f;
  GameObject& archer = f.spawn("Bowman", 0, 0, "Knight", 90);
  f.simulate(3.0f);
  EXPECT_TRUE(f.scene.findObjectsOfType<Arrow>().empty());
  GameObject& target = f.spawn("EnemyPeasant", 9, 0, "Enemy");
  f.unit(target).setEnabled(false);
  f.simulate(3.0f);
  EXPECT_FALSE(f.scene.findObjectsOfType<Arrow>().empty());
  // The target dies between the shot and the launch: the arrow waits unlaunched.
  auto* bow = archer.getComponent<Archer>();
  bow->addArrowForce = true;
  f.scene.destroy(&target);
  f.simulate(0.1f);
  EXPECT_TRUE(bow->addArrowForce);
}

TEST(BattleTest, BloodOnlyWhereAUnitIsTouched) {
  BattleFixture f;
  GameObject& swordsman = f.spawn("Swordsman", 0, 0, "Knight");
  f.unit(swordsman).setEnabled(false);
  auto countBlood = [&] {
    int n = 0;
    for (const auto& o : f.scene.objects())
      if (o->name == "Blood(Clone)" && !o->destroyRequested()) ++n;
    return n;
  };
  f.simulate(0.5f);
  EXPECT_EQ(countBlood(), 0) << "standing on the ground makes no blood";
  GameObject& enemy = f.spawn("EnemyPeasant", 0.3f, 0, "Enemy");
  f.unit(enemy).setEnabled(false);
  f.simulate(0.1f);
  EXPECT_GE(countBlood(), 1);
  f.simulate(0.6f);
  EXPECT_EQ(countBlood(), 0) << "each splash is removed 0.5 s after it appeared";
}

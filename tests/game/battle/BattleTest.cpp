#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/battle/Archer.h"
#include "game/battle/Arrow.h"
#include "game/battle/BattleLayers.h"
#include "game/battle/BattleStage.h"
#include "game/battle/Effects.h"
#include "game/battle/WalkArea.h"
#include "platform/anim/Animator.h"
#include "platform/jobs/JobSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Physics.h"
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
  ArmyDef knights{
      {"Swordsman", "Spearman", "Bowman", "Peasant"}, 16, {-12, 0, 0}, 2.0f, 4, 90, "Knight"};
  ArmyDef enemies{{"EnemyPeasant", "EnemySwordsman", "EnemyBowman", "EnemySpearman"},
                  16,
                  {12, 0, 0},
                  2.0f,
                  4,
                  270,
                  "Enemy"};
  spawnArmy(f.scene, knights);
  spawnArmy(f.scene, enemies);
  Outcome outcome;
  outcome.duration = f.simulateUntil(
      [&] { return f.scene.countWithTag("Knight") == 0 || f.scene.countWithTag("Enemy") == 0; },
      240.0f);
  outcome.winner = f.scene.countWithTag("Knight") > 0 ? "Knight" : "Enemy";
  for (const char* tag : {"Knight", "Enemy"})
    for (GameObject* o : f.scene.findWithTag(tag))
      outcome.survivors.push_back(o->transform().position());
  return outcome;
}

// Where every unit of both sides stands after `seconds` of a battle of `perSide` a side.
std::vector<Vec3> battlePositions(int perSide, float seconds) {
  BattleFixture f(5, {.size = 120.0f, .relief = 0.6f});
  ArmyDef knights{
      {"Swordsman", "Spearman", "Bowman", "Peasant"}, perSide, {-14, 0, 0}, 2.0f, 12, 90, "Knight"};
  ArmyDef enemies{{"EnemyPeasant", "EnemySwordsman", "EnemyBowman", "EnemySpearman"},
                  perSide,
                  {14, 0, 0},
                  2.0f,
                  12,
                  270,
                  "Enemy"};
  spawnArmy(f.scene, knights);
  spawnArmy(f.scene, enemies);
  f.simulate(seconds);
  std::vector<Vec3> at;
  for (const char* tag : {"Knight", "Enemy"})
    for (GameObject* o : f.scene.findWithTag(tag))
      at.push_back(o->transform().position());
  return at;
}

}  // namespace

// The crowd's work on worker threads (steering, moves, the poses written back) plays the battle
// of the main thread alone, bit for bit: enough units that every pass is split into chunks.
TEST(BattleTest, ABattleOnWorkerThreadsEndsAsOnOneThread) {
  const std::vector<Vec3> alone = battlePositions(140, 4.0f);
  platform::JobSystem jobs(3);
  platform::NavSystem::setJobSystem(&jobs);
  const std::vector<Vec3> threaded = battlePositions(140, 4.0f);
  platform::NavSystem::setJobSystem(nullptr);
  ASSERT_EQ(alone.size(), threaded.size());
  for (size_t i = 0; i < alone.size(); ++i)
    ASSERT_EQ(alone[i], threaded[i]) << i;
}

TEST(BattleTest, MixedArmiesFightToOneSidesEndTheSameWayEveryTime) {
  const Outcome a = mixedBattle(11);
  ASSERT_LT(a.duration, 240.0f) << "the battle must end";
  EXPECT_FALSE(a.survivors.empty());
  const Outcome b = mixedBattle(11);
  EXPECT_EQ(a.winner, b.winner);
  EXPECT_EQ(a.duration, b.duration);
  ASSERT_EQ(a.survivors.size(), b.survivors.size());
  for (size_t i = 0; i < a.survivors.size(); ++i)
    EXPECT_EQ(a.survivors[i], b.survivors[i]) << i;
}

// The battle `ironfield --battle N` and the benchmark stage: the scene file built by the loader,
// so it fights with the battle's layers like every scene with units, N a side in formations whose
// fronts start 20 units apart on a ground that holds them.
TEST(BattleTest, AStagedBattleIsTheBattlefieldSceneWithNASide) {
  for (int perSide : {12, 300}) {
    SCOPED_TRACE(perSide);
    testing_support::prepareBattleEngine(3);
    std::unique_ptr<platform::Scene> scene = loadStagedBattle(perSide);
    EXPECT_TRUE(platform::Physics::layersCollide(*scene, kUnitLayer, kGroundLayer))
        << "no units yet";
    scene->runPendingStarts();
    EXPECT_EQ(scene->countWithTag("Knight"), perSide);
    EXPECT_EQ(scene->countWithTag("Enemy"), perSide);
    EXPECT_FALSE(platform::Physics::layersCollide(*scene, kUnitLayer, kGroundLayer));
    EXPECT_FALSE(platform::Physics::layersCollide(*scene, kEffectLayer, kUnitLayer));
    float knightsFront = -1e9f, enemiesFront = 1e9f, farthest = 0.0f;
    for (GameObject* o : scene->findWithTag("Knight"))
      knightsFront = std::max(knightsFront, o->transform().position().x);
    for (GameObject* o : scene->findWithTag("Enemy"))
      enemiesFront = std::min(enemiesFront, o->transform().position().x);
    for (const char* tag : {"Knight", "Enemy"})
      for (GameObject* o : scene->findWithTag(tag))
        farthest = std::max({farthest, std::abs(o->transform().position().x),
                             std::abs(o->transform().position().z)});
    EXPECT_NEAR(enemiesFront - knightsFront, 20.0f, 1e-3f);
    const WalkArea* area = scene->findObjectOfType<WalkArea>();
    ASSERT_NE(area, nullptr);
    EXPECT_LT(farthest, area->area.x * 0.5f) << "every unit stands inside the walk area";
  }
}

TEST(BattleTest, ArrowsPassOwnSideStickInTheOtherAndHitForHalfDamage) {
  for (float distance : {6.0f, 11.0f}) {
    BattleFixture f;
    GameObject& archer = f.spawn("Bowman", 0, 0, "Knight", 90);
    GameObject& friendInFront = f.spawn("Swordsman", 2.5f, 0, "Knight");
    GameObject& target = f.spawn("EnemySwordsman", distance, 0, "Enemy");
    for (GameObject* o : {&friendInFront, &target})
      f.unit(*o).setEnabled(false);
    f.unit(target).lives = 1000.0f;
    const float friendLives = f.unit(friendInFront).lives;
    auto* bow = archer.getComponent<Archer>();
    f.simulateUntil([&] { return bool(bow->newArrow); }, 4.0f);
    ASSERT_TRUE(bow->newArrow) << "the archer shoots at distance " << distance;
    const float shotDamage = f.unit(archer).damage;
    EXPECT_FLOAT_EQ(bow->newArrow->getComponent<Arrow>()->criticalHitDamage, shotDamage);
    // The target is within the bow's reach, so the archer also drains it while in reach; stop
    // that, so that only the arrow in flight (which carries the damage of its shot) can hurt.
    f.unit(archer).damage = 0.0f;
    const float before = f.unit(target).lives;
    bool stuck = false;
    f.simulateUntil(
        [&] {
          for (auto* arrow : f.scene.findObjectsOfType<Arrow>())
            if (arrow->transform().parent() == &target.transform()) stuck = true;
          return stuck;
        },
        3.0f);
    EXPECT_TRUE(stuck) << "an arrow sticks in the enemy at distance " << distance;
    EXPECT_FLOAT_EQ(f.unit(friendInFront).lives, friendLives) << "arrows pass their own side";
    EXPECT_FLOAT_EQ(before - f.unit(target).lives, 0.5f * shotDamage) << "distance " << distance;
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
  // Without a walk area a unit that loses its target keeps striking, so the next draw ends in a
  // shot with no target: the arrow stays unlaunched, drops and sticks in the ground.
  for (auto* area : f.scene.findObjectsOfType<WalkArea>())
    f.scene.destroy(&area->gameObject());
  f.scene.destroy(&target);
  auto* bow = archer.getComponent<Archer>();
  f.simulate(1.0f / 60.0f);
  bow->newArrow.reset();
  f.simulateUntil([&] { return bool(bow->newArrow); }, 2.0f);
  ASSERT_TRUE(bow->newArrow);
  platform::Ref<GameObject> waiting = bow->newArrow;
  f.simulate(1.0f);
  EXPECT_TRUE(bow->addArrowForce);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->transform().parent(), &f.ground().transform());
  // A new target: the waiting launch happens as soon as the archer has it.
  GameObject& next = f.spawn("EnemyPeasant", 0, 9, "Enemy");
  f.unit(next).setEnabled(false);
  f.simulate(1.1f);
  EXPECT_EQ(f.unit(archer).currentTarget.get(), &next.transform());
  EXPECT_FALSE(bow->addArrowForce);
}

TEST(BattleTest, TheHandArrowShowsOnlyBetweenAQuarterAndNineteenTwentiethsOfTheDraw) {
  BattleFixture f;
  GameObject& archer = f.spawn("Bowman", 0, 0, "Knight", 90);
  GameObject& target = f.spawn("EnemyPeasant", 8, 0, "Enemy");
  f.unit(target).setEnabled(false);
  auto* bow = archer.getComponent<Archer>();
  platform::Animator& animator = *archer.getComponent<platform::Animator>();
  ASSERT_GT(f.simulateUntil([&] { return animator.currentStateName() == "Attack"; }, 3.0f), 0.0f);
  GameObject& hand = *bow->animationArrow;
  // Game time stands still, so the frames' updates leave the draw where the test puts it.
  platform::Time::timeScale = 0.0f;
  animator.play("Attack");
  animator.evaluate(0.5f);
  const float loopSeconds = animator.stateTime() / animator.normalizedTime();
  struct Case {
    float t;  // normalised time in the draw state
    bool shown;
  };
  // t      hand arrow shown
  const Case cases[] = {{0.0f, false},  {0.1f, false}, {0.25f, false}, {0.26f, true},
                        {0.5f, true},   {0.94f, true}, {0.95f, false}, {0.99f, false},
                        {1.25f, false}, {1.5f, true},  {2.97f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    animator.play("Attack");
    animator.evaluate(c.t * loopSeconds);
    f.simulate(1.0f / 60.0f);
    ASSERT_EQ(animator.currentStateName(), "Attack");
    EXPECT_EQ(hand.activeSelf(), c.shown);
  }
  platform::Time::timeScale = 1.0f;
}

namespace {
// An arrow of the player's side shot for `damage`, let go at `at` with no speed of its own.
Arrow& dropArrow(BattleFixture& f, Vec3 at, float damage) {
  GameObject& made = f.scene.instantiate(platform::Resources::instance().prefab("Arrow"), at,
                                         platform::Quat(1, 0, 0, 0));
  auto* arrow = made.getComponent<Arrow>();
  arrow->archerTag = "Knight";
  arrow->criticalHitDamage = damage;
  return *arrow;
}
}  // namespace

TEST(BattleTest, AnArrowIsGoneThreeSecondsAfterItsShotWhereverItIs) {
  BattleFixture f;
  GameObject& enemy = f.spawn("EnemySwordsman", 4, 0, "Enemy");
  f.unit(enemy).setEnabled(false);
  f.simulate(0.1f);
  const platform::Ref<GameObject> inTheGround(&dropArrow(f, {0, 0.5f, 0}, 10).gameObject());
  const platform::Ref<GameObject> inAUnit(&dropArrow(f, {4, 1.0f, 0}, 10).gameObject());
  const platform::Ref<GameObject> falling(&dropArrow(f, {-4, 400.0f, 0}, 10).gameObject());
  const int enemyParts = enemy.transform().childCount();
  f.simulate(2.95f);
  ASSERT_TRUE(inTheGround && inAUnit && falling);
  EXPECT_EQ(inTheGround->transform().parent(), &f.ground().transform());
  EXPECT_EQ(inAUnit->transform().parent(), &enemy.transform());
  EXPECT_EQ(falling->transform().parent(), nullptr) << "still in the air";
  f.simulate(0.1f);
  EXPECT_FALSE(inTheGround);
  EXPECT_FALSE(inAUnit);
  EXPECT_FALSE(falling);
  EXPECT_EQ(enemy.transform().childCount(), enemyParts) << "the unit keeps its own parts";
}

TEST(BattleTest, AStuckArrowHitsTheNextEnemyThatTouchesItButNotItsOwnSide) {
  BattleFixture f;
  GameObject& first = f.spawn("EnemySwordsman", 0, 0, "Enemy");
  GameObject& second = f.spawn("EnemySwordsman", 6, 0, "Enemy");
  GameObject& friendly = f.spawn("Swordsman", -6, 0, "Knight");
  // Standing still, without their agents the crowd would push apart when one is put on another.
  for (GameObject* o : {&first, &second, &friendly}) {
    f.unit(*o).setEnabled(false);
    o->getComponent<platform::NavMeshAgent>()->setEnabled(false);
  }
  f.simulate(0.1f);
  const float lives = f.unit(first).lives;
  Arrow& arrow = dropArrow(f, {0, 1.0f, 0}, 30);
  f.simulate(0.2f);
  ASSERT_EQ(arrow.transform().parent(), &first.transform());
  EXPECT_FLOAT_EQ(f.unit(first).lives, lives - 15);

  // Puts `unit` on the arrow, where it stands now.
  auto onTheArrow = [&](GameObject& unit) {
    const Vec3 at = arrow.transform().position();
    unit.transform().setPosition({at.x, 0, at.z});
  };
  // A unit of the archer's own side walks into it: nothing happens.
  onTheArrow(friendly);
  f.simulate(0.2f);
  EXPECT_EQ(arrow.transform().parent(), &first.transform());
  EXPECT_FLOAT_EQ(f.unit(friendly).lives, f.unit(second).lives);
  friendly.transform().setPosition({-6, 0, 0});
  // Another enemy does: it takes the arrow's damage and carries the arrow away.
  onTheArrow(second);
  f.simulate(0.2f);
  EXPECT_EQ(arrow.transform().parent(), &second.transform());
  EXPECT_FLOAT_EQ(f.unit(second).lives, lives - 15);
  EXPECT_FLOAT_EQ(f.unit(first).lives, lives - 15) << "the first is not hit twice";
  second.transform().setPosition({6, 0, 0});
  f.simulate(0.2f);
  EXPECT_NEAR(arrow.transform().position().x, 6.0f, 0.5f) << "it moves with the unit it is in";
}

TEST(BattleTest, BloodOnlyWhereAUnitIsTouched) {
  BattleFixture f;
  // Placed units: nothing walks, so the crowd does not part them before they touch.
  auto place = [&](const std::string& prefab, float x, const std::string& tag) -> GameObject& {
    GameObject& unit = f.spawn(prefab, x, 0, tag);
    f.unit(unit).setEnabled(false);
    unit.getComponent<platform::NavMeshAgent>()->setEnabled(false);
    return unit;
  };
  place("Swordsman", 0, "Knight");
  auto countBlood = [&] {
    int n = 0;
    for (const auto& o : f.scene.objects())
      if (o->name == "Blood(Clone)" && !o->destroyRequested()) ++n;
    return n;
  };
  f.simulate(0.5f);
  EXPECT_EQ(countBlood(), 0) << "standing on the ground makes no blood";
  GameObject& enemy = place("EnemyPeasant", 0.3f, "Enemy");
  f.simulate(0.05f);
  EXPECT_EQ(countBlood(), 2) << "one splash on each unit of the touching pair";
  // They part and touch again 0.1 s later: two more splashes, each gone 0.5 s after it appeared.
  enemy.transform().setPosition({5.0f, 0.0f, 0.0f});
  f.simulate(0.05f);
  enemy.transform().setPosition({0.3f, 0.0f, 0.0f});
  f.simulate(0.05f);
  EXPECT_EQ(countBlood(), 4);
  f.simulate(0.42f);  // 0.57 s after the first touch, 0.47 s after the second
  EXPECT_EQ(countBlood(), 2) << "the first pair is gone, the second not yet";
  f.simulate(0.1f);
  EXPECT_EQ(countBlood(), 0);
}

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/battle/OpponentIndex.h"
#include "game/battle/TeamPaint.h"
#include "game/battle/WalkArea.h"
#include "game/data/StoreKeys.h"
#include "platform/anim/Animator.h"
#include "platform/fx/AudioSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/scene/SceneRendering.h"
#include "tests/game/battle/BattleFixture.h"

using namespace game;
using platform::GameObject;
using platform::Vec3;
using testing_support::BattleFixture;

TEST(UnitTest, PicksTheNearestOpponentAndKeepsItUntilItIsDestroyed) {
  BattleFixture f;
  GameObject& knight = f.spawn("Swordsman", 0, 0, "Knight");
  GameObject& far = f.spawn("EnemySwordsman", 9, 0, "Enemy");
  GameObject& near = f.spawn("EnemySwordsman", 6, 0, "Enemy");
  f.unit(far).setEnabled(false);
  f.unit(near).setEnabled(false);
  f.simulate(0.2f);
  EXPECT_EQ(f.unit(knight).currentTarget.get(), &near.transform());
  // A closer opponent appearing later does not steal the target.
  GameObject& closer = f.spawn("EnemySwordsman", 3, 0, "Enemy");
  f.unit(closer).setEnabled(false);
  f.simulate(0.5f);
  EXPECT_EQ(f.unit(knight).currentTarget.get(), &near.transform());
  f.scene.destroy(&near);
  f.simulate(0.3f);
  EXPECT_EQ(f.unit(knight).currentTarget.get(), &closer.transform());
}

TEST(UnitTest, EqualDistancesGoToTheEarlierObjectAndTheGridMatchesAScan) {
  BattleFixture f;
  GameObject& first = f.spawn("EnemyPeasant", 0, 4, "Enemy");
  f.spawn("EnemyPeasant", 0, -4, "Enemy");
  EXPECT_EQ(OpponentIndex::nearestByScan(f.scene, "Enemy", {0, 0, 0}), &first);
  EXPECT_EQ(f.scene.system<OpponentIndex>().nearest("Enemy", {0, 0, 0}), &first);
  // A tie-heavy lattice: every query agrees with the scan.
  for (int x = -10; x <= 10; x += 2)
    for (int z = -10; z <= 10; z += 2)
      f.spawn("EnemyPeasant", static_cast<float>(x) * 3, static_cast<float>(z) * 3, "Enemy");
  platform::Random::setSeed(4);
  for (int i = 0; i < 300; ++i) {
    const Vec3 from{platform::Random::range(-40, 40), 0, platform::Random::range(-40, 40)};
    ASSERT_EQ(f.scene.system<OpponentIndex>().nearest("Enemy", from),
              OpponentIndex::nearestByScan(f.scene, "Enemy", from));
  }
}

TEST(UnitTest, FarAwayAndBrokenPositionsKeepTheGridExactAndSmall) {
  // Header row: where one outlying opponent stands beside a small army at the origin.
  const std::vector<Vec3> outliers = {
      {0, 0, 1e10f},                                    // past the int range in cells
      {100000, 0, 0},                                   // a whole army's gap away
      {-3e38f, 0, 3e38f},                               // near the float limit
      {std::numeric_limits<float>::quiet_NaN(), 0, 0},  // never the nearest
  };
  for (const Vec3& outlier : outliers) {
    SCOPED_TRACE(outlier.x);
    BattleFixture f;
    for (int i = 0; i < 20; ++i)
      f.spawn("EnemyPeasant", static_cast<float>(i % 5) * 2, static_cast<float>(i / 5) * 2,
              "Enemy");
    GameObject& far = f.spawn("EnemyPeasant", 0, 0, "Enemy");
    far.transform().setPosition(outlier);
    platform::Random::setSeed(9);
    OpponentIndex& index = f.scene.system<OpponentIndex>();
    for (int i = 0; i < 200; ++i) {
      // Queries near the army, near the outlier and from far beyond both.
      const Vec3 near{platform::Random::range(-20, 20), 0, platform::Random::range(-20, 20)};
      for (const Vec3& from : {near, outlier + near, Vec3{-200000, 0, near.z}})
        ASSERT_EQ(index.nearest("Enemy", from),
                  OpponentIndex::nearestByScan(f.scene, "Enemy", from));
    }
  }
}

TEST(UnitTest, DamagePerSecondDoesNotDependOnTheStepLength) {
  for (float step : {0.02f, 0.01f}) {
    BattleFixture f;
    platform::Time::fixedDeltaTime = step;
    GameObject& attacker = f.spawn("Swordsman", 0, 0, "Knight");
    GameObject& victim = f.spawn("EnemySwordsman", 1.0f, 0, "Enemy");
    f.unit(victim).setEnabled(false);
    f.unit(victim).lives = 1000.0f;
    f.simulate(0.5f);  // the target is found at 0.1 s; now strike for two seconds
    const float before = f.unit(victim).lives;
    f.simulate(2.0f);
    EXPECT_NEAR(before - f.unit(victim).lives, 2.0f * f.unit(attacker).damage,
                f.unit(attacker).damage * 0.05f)
        << "step " << step;
  }
}

TEST(UnitTest, DiesBelowOneNotAtOneAndCountsTheKill) {
  BattleFixture f;
  GameObject& knight = f.spawn("Swordsman", 0, 0, "Knight");
  GameObject& enemy = f.spawn("EnemySwordsman", 30, 0, "Enemy");
  platform::Ref<GameObject> knightRef(&knight), enemyRef(&enemy);
  f.simulate(0.1f);
  f.unit(knight).lives = 1.0f;
  f.unit(enemy).lives = 0.99f;
  f.simulate(0.1f);
  EXPECT_TRUE(knightRef);
  EXPECT_FALSE(enemyRef);
  auto& store = platform::PrefsStore::instance();
  EXPECT_EQ(store.getInt(StoreKeys::kKilledByKnight), 1);
  EXPECT_FALSE(store.hasKey(StoreKeys::kKilledByEnemy));
  // The lifeless body is left where the enemy fell.
  int corpses = 0;
  for (const auto& o : f.scene.objects())
    if (o->name == "Corpse(Clone)" &&
        glm::distance(o->transform().position(), Vec3(30, 0, 0)) < 1.0f)
      ++corpses;
  EXPECT_EQ(corpses, 1);
}

TEST(UnitTest, HealthBarHiddenUntilHealthFirstChanges) {
  BattleFixture f;
  GameObject& knight = f.spawn("Swordsman", 0, 0, "Knight");
  f.spawn("EnemySwordsman", 40, 40, "Enemy");
  f.simulate(0.5f);
  GameObject* health = &knight.transform().find("Health")->gameObject();
  EXPECT_FALSE(health->activeSelf());
  f.unit(knight).lives -= 5.0f;
  f.simulate(0.1f);
  EXPECT_TRUE(health->activeSelf());
}

TEST(UnitTest, WanderingClampsReachToTwoAndANewTargetRestoresIt) {
  BattleFixture f;
  GameObject& bowman = f.spawn("Bowman", 0, 0, "Knight");
  f.simulate(0.5f);  // no opponents: wanders
  auto* agent = bowman.getComponent<platform::NavMeshAgent>();
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 2.0f);
  EXPECT_GT(f.unit(bowman).defaultStoppingDistance, 2.0f);
  GameObject& enemy = f.spawn("EnemyPeasant", 20, 0, "Enemy");
  f.unit(enemy).setEnabled(false);
  f.simulate(1.5f);
  EXPECT_EQ(f.unit(bowman).currentTarget.get(), &enemy.transform());
  EXPECT_FLOAT_EQ(agent->stoppingDistance, f.unit(bowman).defaultStoppingDistance);
}

TEST(UnitTest, DegenerateScenesStaySafe) {
  BattleFixture f;
  // No walk area: an idle unit changes nothing and does not crash.
  f.removeWalkAreas();
  GameObject& lonely = f.spawn("Swordsman", 0, 0, "Knight");
  f.simulate(1.0f);
  EXPECT_TRUE(platform::approxEqual(f.unit(lonely).randomTarget, Vec3(0.0f)));
  // A walk area over a hole: the ray down hits nothing and gives the zero vector.
  WalkArea& hole = f.scene.createObject("Hole").addComponent<WalkArea>();
  hole.center = {500, 0, 500};
  hole.area = {10, 10, 10};
  EXPECT_TRUE(platform::approxEqual(f.unit(lonely).getRandomPosition(hole), Vec3(0.0f)));
  // A unit without its dust child still fights.
  GameObject& dusty = f.spawn("EnemySwordsman", 3, 0, "Enemy");
  f.scene.destroy(&dusty.transform().find("dust")->gameObject());
  f.simulate(2.0f);
  EXPECT_LT(f.unit(dusty).lives, f.unit(dusty).startLives);
}

TEST(UnitTest, ATargetOutOfReachIsChasedWithoutDamageAndTheRunSoundStarts) {
  BattleFixture f;
  GameObject& knight = f.spawn("Swordsman", 0, 0, "Knight");
  GameObject& enemy = f.spawn("EnemySwordsman", 1.0f, 0, "Enemy");
  f.unit(enemy).setEnabled(false);
  f.unit(enemy).lives = 1000.0f;
  f.simulate(0.5f);
  Unit& unit = f.unit(knight);
  auto* animator = knight.getComponent<platform::Animator>();
  auto* source = knight.getComponent<platform::AudioSource>();
  ASSERT_TRUE(animator->getBool("Attacking"));
  EXPECT_EQ(source->clip, unit.attackAudio);
  // The target is carried off: in the steps that follow the knight is out of reach.
  enemy.transform().setPosition({25.0f, 0.0f, 0.0f});
  const float lives = f.unit(enemy).lives;
  f.simulate(0.05f);
  EXPECT_FLOAT_EQ(f.unit(enemy).lives, lives);
  EXPECT_FALSE(animator->getBool("Attacking"));
  EXPECT_EQ(source->clip, unit.runAudio);
  EXPECT_EQ(unit.currentTarget.get(), &enemy.transform());
  EXPECT_LT(glm::distance(knight.getComponent<platform::NavMeshAgent>()->destination(),
                          enemy.transform().position()),
            0.1f);
}

TEST(UnitTest, TheDamageOutlineLightsAtTheFirstTickThenOnlyAfterHits) {
  BattleFixture f;
  GameObject& knight = f.spawn("Swordsman", 0, 0, "Knight");
  auto* outline = knight.getComponentInChildren<platform::ModelOutline>(true);
  ASSERT_NE(outline, nullptr);
  f.simulate(1.45f);
  EXPECT_FALSE(outline->enabled());
  f.simulate(0.1f);  // first tick at 1.5 s: hit or not, the flag starts set
  EXPECT_TRUE(outline->enabled());
  EXPECT_EQ(outline->color, 0);
  f.simulate(0.35f);  // no hit since
  EXPECT_FALSE(outline->enabled());
  f.unit(knight).aplingDamage = true;
  f.simulate(0.35f);
  EXPECT_TRUE(outline->enabled());
}

namespace {
// The part of a unit's model that a label names (a renderer folded into its joint).
const platform::MeshRenderer& part(const GameObject& unit, const std::string& label) {
  for (const auto* renderer : unit.getComponentsInChildren<platform::MeshRenderer>(true)) {
    if (renderer->label == label) return *renderer;
  }
  std::string seen;
  for (const auto* renderer : unit.getComponentsInChildren<platform::MeshRenderer>(true))
    seen += renderer->gameObject().name + ":" + renderer->label.str() + " ";
  throw std::runtime_error("no part " + label + " in " + seen);
}
}  // namespace

TEST(UnitTest, TeamPartsTakeTheColourOfTheTagAsSoonAsItChanges) {
  BattleFixture f;
  GameObject& unit = f.spawn("Swordsman", 0, 0, "Knight");
  const auto& paint = *unit.getComponent<TeamPaint>();
  auto colour = [&](const char* label) { return part(unit, label).materials.front().color; };
  const platform::Color skin = colour("Head");
  EXPECT_EQ(colour("TeamBody"), paint.knightColor);
  // A converted unit is repainted by the tag change itself, before any frame runs.
  unit.setTag("Enemy");
  EXPECT_EQ(colour("TeamBody"), paint.enemyColor);
  EXPECT_EQ(colour("TeamShield"), paint.enemyColor);
  EXPECT_EQ(colour("Head"), skin) << "parts not named Team keep their colour";
  unit.setTag("Knight");
  EXPECT_EQ(colour("TeamBody"), paint.knightColor);
}

TEST(UnitTest, UnitsOfOneSideShareOnePaintedBlockPerPart) {
  BattleFixture f;
  GameObject& a = f.spawn("Swordsman", 0, 0, "Knight");
  GameObject& b = f.spawn("Swordsman", 2, 0, "Knight");
  GameObject& foe = f.spawn("Swordsman", 0, 8, "Enemy");
  for (const char* label : {"TeamBody", "TeamShield"}) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(part(a, label).materials.sharesWith(part(b, label).materials));
    EXPECT_FALSE(part(a, label).materials.sharesWith(part(foe, label).materials));
  }
  // Unpainted parts share the template's block on both sides.
  EXPECT_TRUE(part(a, "Head").materials.sharesWith(part(foe, "Head").materials));
  // A converted unit joins its new side's block.
  foe.setTag("Knight");
  EXPECT_TRUE(part(foe, "TeamBody").materials.sharesWith(part(a, "TeamBody").materials));
}

TEST(UnitTest, AHurtUnitsBarKeepsFacingTheCameraAsTheCameraOrTheUnitMoves) {
  BattleFixture f;
  // No walk area and no opponent: the unit stands where it is put.
  f.removeWalkAreas();
  GameObject& knight = f.spawn("Swordsman", 0, 0, "Knight");
  f.simulate(0.2f);
  f.unit(knight).lives -= 5.0f;
  platform::Transform& bar = knight.transform().find("Health")->transform();
  platform::Transform& camera = platform::Camera::main(f.scene)->transform();
  // The bar looks at the point as far beyond the unit as the camera is before it.
  auto facesCamera = [&] {
    const Vec3 beyond = 2.0f * knight.transform().position() - camera.position();
    return glm::dot(bar.forward(), glm::normalize(beyond - bar.position())) > 0.9999f;
  };
  struct Case {
    const char* what;
    Vec3 cameraPosition;
    Vec3 unitPosition;
    float unitYaw;  // degrees
  };
  const Case cases[] = {
      // what                     camera            unit             yaw
      {"as the battle starts", camera.position(), {0.0f, 0.0f, 0.0f}, 0.0f},
      {"camera to the side", {30.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
      {"camera behind the unit", {0.0f, 15.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
      {"unit moved", {0.0f, 15.0f, 40.0f}, {12.0f, 0.0f, -6.0f}, 0.0f},
      {"unit turned", {0.0f, 15.0f, 40.0f}, {12.0f, 0.0f, -6.0f}, 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera.setPosition(c.cameraPosition);
    knight.transform().setPosition(c.unitPosition);
    knight.transform().setEulerAngles({0.0f, c.unitYaw, 0.0f});
    f.simulate(0.05f);
    EXPECT_TRUE(facesCamera());
  }
}

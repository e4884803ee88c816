// The enemy army of a campaign level: its formation assembles cell by cell, one inert unit after
// another, on the ground below each cell, and wakes when the battle starts.

#include <set>

#include "game/placement/GridBuilder.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "tests/game/placement/LevelFixture.h"

namespace placement_test {
namespace {

class EnemyArmyTest : public LevelFixture {
 protected:
  game::EnemyArmy& army() { return *scene().findObjectOfType<game::EnemyArmy>(); }
  size_t spawned() { return army().spawnedEnemies.size(); }
  /// A formation of `g` × `g` cells; `occupied` lists the cell numbers x × g + z that hold a
  /// peasant.
  void formation(int g, const std::set<int>& occupied) {
    game::EnemyArmyLevel& level = data->levels[0];
    level.gridSize = g;
    level.units.assign(static_cast<size_t>(g * g), {});
    for (int n : occupied)
      level.units[static_cast<size_t>(n)].reset(&Resources::instance().prefab("EnemyPeasant"));
  }
};

TEST_F(EnemyArmyTest, TheFormationAssemblesCellByCellOnTheGround) {
  relief = 1.5f;
  formation(3, {0, 2, 3, 5, 7, 8});
  startLevel();
  // With 0.5 s after each unit, the sixth comes 2.5 s after the first.
  std::vector<double> times;
  while (times.size() < 6 && Time::time < 10.0) {
    frame();
    while (times.size() < spawned())
      times.push_back(Time::time);
  }
  ASSERT_EQ(times.size(), 6u);
  EXPECT_NEAR(times.back() - times.front(), 2.5, 1.5 * kFrame);
  run(1.0f);
  EXPECT_EQ(spawned(), 6u);

  // Cells run along z first, from the largest x and z: cell (x, z) lies at
  // (P.x + 3 - 2x, P.z + 3 - 2z) for the army at P = (-14, 0, -2).
  const int cells[] = {0, 2, 3, 5, 7, 8};
  bool hilly = false;
  for (size_t i = 0; i < 6; ++i) {
    GameObject& unit = *army().spawnedEnemies[i].get();
    const int x = cells[i] / 3, z = cells[i] % 3;
    const Vec3 probe{-11.0f - 2.0f * static_cast<float>(x), 100.0f,
                     1.0f - 2.0f * static_cast<float>(z)};
    const Vec3 p = unit.transform().position();
    EXPECT_NEAR(p.x, probe.x, 1e-4f) << i;
    EXPECT_NEAR(p.z, probe.z, 1e-4f) << i;
    EXPECT_NEAR(p.y, game::GridBuilder::groundBelow(scene(), probe)->point.y, 1e-3f) << i;
    hilly = hilly || std::abs(p.y) > 0.05f;
    EXPECT_NEAR(unit.transform().localEulerAngles().y, 90.0f, 0.01f);  // facing +x
    // Inert until the battle starts.
    EXPECT_FALSE(unit.getComponent<game::Unit>()->enabled());
    EXPECT_FALSE(unit.getComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(unit.transform().find("Health")->gameObject().activeSelf());
    EXPECT_FALSE(unit.getComponent<Animator>()->getBool("Start"));
  }
  EXPECT_TRUE(hilly);  // the test looked at uneven ground
}

TEST_F(EnemyArmyTest, EmptyAndShortFormations) {
  struct Case {
    const char* what;
    int g;
    std::set<int> occupied;
    size_t listLength;  // entries kept of the g × g list
    size_t expected;
  };
  const Case cases[] = {
      {"all empty", 3, {}, 9, 0},
      {"list ends early", 3, {0, 1, 4, 7}, 5, 3},  // stops at entry 5: cell 7 never comes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data = fixtureLevels();
    formation(c.g, c.occupied);
    data->levels[0].units.resize(c.listLength);
    startLevel();
    run(5.0f);
    EXPECT_EQ(spawned(), c.expected);
    EXPECT_EQ(enemies(), static_cast<int>(c.expected));
  }
}

TEST_F(EnemyArmyTest, AStartDuringSpawningWakesOnlyThoseAlreadyThere) {
  formation(2, {0, 1, 2, 3});
  data->spawnDelay = 1.0f;
  startLevel();
  waitForPanel();
  ASSERT_TRUE(placeAt({23, 0, 7}));
  ASSERT_TRUE(runUntil([this] { return spawned() == 2; }, 3.0f));
  startBattle();
  for (size_t i = 0; i < 2; ++i)
    EXPECT_TRUE(army().spawnedEnemies[i]->getComponent<game::Unit>()->enabled()) << i;
  ASSERT_TRUE(runUntil([this] { return spawned() == 3; }, 1.5f));
  Ref<GameObject> late = army().spawnedEnemies[2];
  EXPECT_FALSE(late->getComponent<game::Unit>()->enabled());
  // The sweep (every 3.5 s from 2.5 s) removes what was never brought to life.
  LogCapture log;
  run(4.0f);
  EXPECT_FALSE(late);
  EXPECT_GE(log.count("Find bad unit Destoy!"), 1);
}

}  // namespace
}  // namespace placement_test

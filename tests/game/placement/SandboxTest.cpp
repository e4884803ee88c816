// The sandbox played through the input feed: both armies built on two mirrored grids through the
// grid view, the switch between them, the free roster, the refused start, clearing one army and
// the fill helper for big battles.

#include <cmath>

#include "game/battle/Unit.h"
#include "game/placement/SandBoxPlacement.h"
#include "tests/game/placement/TwoGridFixture.h"

namespace placement_test {
namespace {

using game::SandBoxPlacement;

class SandboxTest : public TwoGridFixture<SandBoxPlacement> {
 protected:
  void openSandbox() { openScene("Sandbox"); }
  SandBoxPlacement& sandbox() { return controller(); }
  static float yawOf(const GameObject& unit) {
    return std::fmod(unit.transform().localEulerAngles().y + 540.0f, 360.0f) - 180.0f;
  }
  bool cellShowsPicture(int index) {
    Transform* cell = sandbox().gridPanel->child(index);
    return cell->childCount() > 0 && cell->child(0)->gameObject().activeSelf();
  }
};

TEST_F(SandboxTest, StartsOnThePlayersGridWithTheWholeRosterFree) {
  // Progress in the Desert locks troops 4 and above in the campaign, not here.
  openSandbox();
  SandBoxPlacement& s = sandbox();
  EXPECT_EQ(s.kind(), game::PlacementKind::Sandbox);
  EXPECT_TRUE(s.mobile);
  EXPECT_TRUE(s.grid->getBool("show"));
  EXPECT_EQ(text("Canvas/Placement Buttons/Grid Button/Grid Label"), "3D view");
  EXPECT_FALSE(s.enemyArmySelected);
  EXPECT_EQ(s.gridSize, 12);
  EXPECT_EQ(s.gridCenterAliantes, Vec3(-s.gridCenterEnemys.x, 0, s.gridCenterEnemys.z));
  EXPECT_EQ(s.gridCenter, s.gridCenterAliantes);
  // 144 cells, then the enemy marker and the player's marker.
  ASSERT_EQ(s.gridPanel->childCount(), 146);
  EXPECT_EQ(s.gridPanel->child(144), s.gridArrowEnemys.get());
  EXPECT_EQ(s.gridPanel->child(145), s.gridArrowAliates.get());
  EXPECT_TRUE(s.borderAliates && s.borderEnemy);
  const int last = static_cast<int>(s.troops.size()) - 1;
  clickUi(std::string(kTroops) + std::to_string(last));
  EXPECT_EQ(s.selected, last);
  // The buttons show the level only.
  EXPECT_FALSE(object(std::string(kTroops) + "0/CostBadge/Cost").activeSelf());
}

TEST_F(SandboxTest, BothArmiesAreBuiltThroughTheGridViewAndTheSwitch) {
  openSandbox();
  SandBoxPlacement& s = sandbox();
  // Neighbouring cells are 2 apart: both placed; entering an occupied cell erases its unit.
  for (int cell : {0, 2, 1, 2})
    enterCell(cell);
  ASSERT_EQ(players().size(), 2u);
  for (GameObject* unit : players()) {
    EXPECT_TRUE(unit->compareTag("Knight"));
    EXPECT_EQ(unit->getComponent<game::Unit>()->attackTag, "Enemy");
    EXPECT_NEAR(yawOf(*unit), -90.0f, 1e-3f);
    EXPECT_GT(unit->transform().position().x, 0.0f);
  }
  EXPECT_TRUE(cellShowsPicture(1));
  EXPECT_FALSE(cellShowsPicture(2));

  clickUi("Canvas/Placement Buttons/Switch");
  EXPECT_TRUE(s.enemyArmySelected);
  EXPECT_EQ(s.gridCenter, s.gridCenterEnemys);
  EXPECT_FALSE(cellShowsPicture(0));  // the view shows the enemy grid, still empty
  EXPECT_FALSE(s.gridArrowAliates->gameObject().activeSelf());
  EXPECT_TRUE(s.gridArrowEnemys->gameObject().activeSelf());
  run(6.0f);  // the rewarded ad the switch showed plays out
  enterCell(5);
  ASSERT_EQ(opponents().size(), 1u);
  GameObject& enemy = *opponents()[0];
  EXPECT_TRUE(enemy.compareTag("Enemy"));
  EXPECT_EQ(enemy.getComponent<game::Unit>()->attackTag, "Knight");
  EXPECT_NEAR(yawOf(enemy), 90.0f, 1e-3f);
  EXPECT_LT(enemy.transform().position().x, 0.0f);
  EXPECT_TRUE(cellShowsPicture(5));

  // Back on the player's grid the view is rebuilt from the units standing there.
  clickUi("Canvas/Placement Buttons/Switch");
  run(6.0f);
  EXPECT_FALSE(s.enemyArmySelected);
  EXPECT_TRUE(cellShowsPicture(0));
  EXPECT_TRUE(cellShowsPicture(1));
  EXPECT_FALSE(cellShowsPicture(5));
  EXPECT_TRUE(s.gridArrowAliates->gameObject().activeSelf());

  // Clear empties the edited army only, and nothing was ever charged.
  clickUi("Canvas/Placement Buttons/Clear");
  frames(1);
  EXPECT_TRUE(players().empty());
  EXPECT_EQ(opponents().size(), 1u);
  EXPECT_EQ(prefs().getInt("playerGems"), 0);
}

TEST_F(SandboxTest, TheStartNeedsBothArmiesAndAVictoryPaysNothing) {
  ads.rewardedNoFill = true;
  openSandbox();
  SandBoxPlacement& s = sandbox();
  const std::string start = "Canvas/Placement Buttons/Start";
  clickUi(start);
  EXPECT_FALSE(s.battleStarted);  // nobody
  clickUi("Canvas/Placement Buttons/Switch");
  // The fill helper covers the edited grid with the selected troop.
  clickUi("Canvas/Placement Buttons/Fill");
  EXPECT_EQ(opponents().size(), 144u);
  EXPECT_TRUE(players().empty());
  clickUi(start);
  EXPECT_FALSE(s.battleStarted);  // the enemy army only
  clickUi("Canvas/Placement Buttons/Clear");
  frames(1);
  EXPECT_TRUE(opponents().empty());
  enterCell(0);  // one peasant against ...
  clickUi("Canvas/Placement Buttons/Switch");
  clickUi(std::string(kTroops) + std::to_string(s.troops.size() - 1));
  enterCell(0);  // ... two of the strongest troop
  enterCell(1);
  ASSERT_EQ(players().size(), 2u);
  clickUi(start);
  ASSERT_TRUE(s.battleStarted);
  EXPECT_FALSE(s.borderAliates);
  EXPECT_FALSE(s.borderEnemy);
  for (GameObject* unit : players())
    EXPECT_TRUE(unit->getComponent<game::Unit>()->isActiveAndEnabled());
  ASSERT_TRUE(runUntil([&s] { return !s.battleStarted; }, 60.0f));
  EXPECT_EQ(s.endPanel->currentStateName(), "Victory");
  EXPECT_EQ(prefs().getInt("playerGems"), 0);
  EXPECT_EQ(prefs().getInt("level"), 0);
}

}  // namespace
}  // namespace placement_test

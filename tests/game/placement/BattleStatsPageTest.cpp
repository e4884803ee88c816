// The end panel's statistics page, opened by the player after a battle fought through the level.

#include "tests/game/placement/LevelFixture.h"

namespace placement_test {
namespace {

class BattleStatsPageTest : public LevelFixture {
 protected:
  static constexpr const char* kPage = "Canvas/Battle Stats/Page";
  static constexpr const char* kRows = "Canvas/Battle Stats/Page/Table/Rows";

  /// The shown rows, each as its six cells joined by '|'.
  std::vector<std::string> shownRows() {
    std::vector<std::string> rows;
    for (Transform* row : object(kRows).transform().children()) {
      if (!row->gameObject().activeSelf() || row->gameObject().destroyRequested()) continue;
      std::string cells;
      for (const char* cell : {"Troop", "Placed", "Survivors", "Kills", "Dealt", "Taken"})
        cells += row->find(cell)->gameObject().getComponent<ui::Text>()->text + "|";
      rows.push_back(cells);
    }
    return rows;
  }
};

TEST_F(BattleStatsPageTest, AWonBattleShowsWhatEachSideDidAndTheCloseButtonHidesIt) {
  startLevel(0);
  waitForPanel();
  clickUi(std::string(kTroops) + "1");
  for (float z : {-5.0f, -1.0f, 3.0f})
    ASSERT_TRUE(placeAt({7, 0, z}));
  ASSERT_TRUE(runUntil([this] { return enemies() > 0; }, 3.0f));
  startBattle();
  ASSERT_TRUE(runUntil([this] { return !placement().battleStarted; }, 90.0f));
  ASSERT_EQ(endState(), "Victory");
  run(1.5f);  // the end panel slides in
  EXPECT_FALSE(object(kPage).activeSelf());

  clickUi(std::string(kEndPanel) + "Statistics Button");
  frame();
  ASSERT_TRUE(object(kPage).activeSelf());
  const std::vector<std::string> rows = shownRows();
  ASSERT_EQ(rows.size(), 4u) << "a title and one troop per side";
  EXPECT_EQ(rows[0], "Your army||||||");
  // Three swordsmen placed, all alive, one kill; the lone peasant lost its 45 points (less the
  // last fraction below 1) to them.
  EXPECT_EQ(rows[1].rfind("Swordsman|3|3|1|", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2], "Enemy army||||||");
  EXPECT_EQ(rows[3].rfind("Peasant|1|0|0|", 0), 0u) << rows[3];
  EXPECT_NE(text("Canvas/Battle Stats/Page/Summary").find("Best unit: Swordsman (yours), 1 kill"),
            std::string::npos);

  clickUi("Canvas/Battle Stats/Page/Close");
  frame();
  EXPECT_FALSE(object(kPage).activeSelf());
}

}  // namespace
}  // namespace placement_test

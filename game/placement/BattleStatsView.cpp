#include "game/placement/BattleStatsView.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/battle/BattleStats.h"
#include "game/placement/BattleOutcome.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiTree.h"

namespace game {

namespace {

void setCell(platform::GameObject& row, const char* cell, const std::string& value) {
  if (platform::Transform* child = row.transform().find(cell)) {
    if (auto* text = child->gameObject().getComponent<platform::ui::Text>()) text->setText(value);
  }
}

std::string whole(double value) {
  return std::to_string(std::llround(value));
}

}  // namespace

void BattleStatsView::start() {
  if (platform::GameObject* p = page.get()) p->setActive(false);
  if (platform::GameObject* t = rowTemplate.get()) t->setActive(false);
}

void BattleStatsView::show() {
  const auto& last = BattleOutcome::last();
  fill(last ? last->stats : BattleReport{});
  if (platform::GameObject* p = page.get()) p->setActive(true);
}

void BattleStatsView::hide() {
  if (platform::GameObject* p = page.get()) p->setActive(false);
}

void BattleStatsView::fill(const BattleReport& report) {
  platform::Transform* parent = rows.get();
  const platform::GameObject* templ = rowTemplate.get();
  if (!parent || !templ) return;
  // Rows of an earlier fill go; the template itself may live under the same parent.
  for (platform::Transform* child : parent->children()) {
    if (&child->gameObject() != templ) scene().destroy(&child->gameObject());
  }
  const auto addRow = [&](const std::string& troop, const TroopBattleLine* line) {
    platform::GameObject& row = platform::ui::instantiateLocal(scene(), *templ, parent);
    row.setActive(true);
    setCell(row, "Troop", troop);
    if (!line) {
      // A side's title row stands out from its troops.
      if (platform::Transform* cell = row.transform().find("Troop")) {
        if (auto* text = cell->gameObject().getComponent<platform::ui::Text>()) {
          text->color = {1.0f, 0.85f, 0.3f, 1.0f};
          text->fontStyle = platform::ui::FontStyle::Bold;
        }
      }
    }
    setCell(row, "Placed", line ? std::to_string(line->placed) : "");
    setCell(row, "Survivors", line ? std::to_string(line->survivors) : "");
    setCell(row, "Kills", line ? std::to_string(line->kills) : "");
    setCell(row, "Dealt", line ? whole(line->damageDealt) : "");
    setCell(row, "Taken", line ? whole(line->damageTaken) : "");
  };
  const auto addSide = [&](const char* title, const std::vector<TroopBattleLine>& troops) {
    addRow(title, nullptr);
    for (const TroopBattleLine& line : troops)
      addRow(line.troop, &line);
  };
  addSide("Your army", report.player);
  addSide("Enemy army", report.enemy);
  if (platform::ui::Text* text = summary.get()) {
    char line[160];
    std::snprintf(line, sizeof line, "Battle time %.1f s", report.durationSeconds);
    std::string value = line;
    if (!report.bestTroop.empty()) {
      value += "   Best unit: " + report.bestTroop +
               (report.bestIsPlayer ? " (yours)" : " (enemy)") + ", " +
               std::to_string(report.bestKills) + (report.bestKills == 1 ? " kill" : " kills");
    }
    text->setText(value);
  }
}

}  // namespace game

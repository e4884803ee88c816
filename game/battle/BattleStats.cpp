#include "game/battle/BattleStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/core/Time.h"

namespace game {

namespace {

constexpr std::string_view kClone = "(Clone)";
constexpr std::string_view kEnemyPrefix = "Enemy";

// Health amounts are shown as whole points.
long long rounded(double value) {
  return std::llround(value);
}

void appendSide(std::string& out, const char* side, const std::vector<TroopBattleLine>& troops) {
  char line[256];
  for (const TroopBattleLine& t : troops) {
    std::snprintf(line, sizeof line,
                  "stats %s %s placed %d survivors %d kills %d dealt %lld taken %lld\n", side,
                  t.troop.c_str(), t.placed, t.survivors, t.kills, rounded(t.damageDealt),
                  rounded(t.damageTaken));
    out += line;
  }
}

}  // namespace

std::string BattleReport::toText() const {
  std::string out;
  appendSide(out, "player", player);
  appendSide(out, "enemy", enemy);
  char line[160];
  std::snprintf(line, sizeof line, "stats duration %.1f s\n", durationSeconds);
  out += line;
  if (bestTroop.empty()) {
    out += "stats best none\n";
  } else {
    std::snprintf(line, sizeof line, "stats best %s %s kills %d\n",
                  bestIsPlayer ? "player" : "enemy", bestTroop.c_str(), bestKills);
    out += line;
  }
  return out;
}

BattleStats::BattleStats(platform::Scene& /*scene*/) {}

std::string BattleStats::troopName(const std::string& unitName) {
  std::string_view name = unitName;
  while (name.size() >= kClone.size() && name.substr(name.size() - kClone.size()) == kClone)
    name.remove_suffix(kClone.size());
  if (name.size() > kEnemyPrefix.size() && name.substr(0, kEnemyPrefix.size()) == kEnemyPrefix)
    name.remove_prefix(kEnemyPrefix.size());
  return std::string(name);
}

int BattleStats::troopIndex(const std::string& name, bool player) {
  for (size_t i = 0; i < troops_.size(); ++i) {
    if (troops_[i].player == player && troops_[i].name == name) return static_cast<int>(i);
  }
  troops_.push_back({name, player});
  return static_cast<int>(troops_.size()) - 1;
}

int BattleStats::enlist(const std::string& unitName, const std::string& tag) {
  if (startTime_ < 0.0) startTime_ = platform::Time::time;
  troop_.push_back(troopIndex(troopName(unitName), tag != "Enemy"));
  kills_.push_back(0);
  lastAttacker_.push_back(-1);
  dealt_.push_back(0.0);
  taken_.push_back(0.0);
  dead_.push_back(false);
  return static_cast<int>(troop_.size()) - 1;
}

void BattleStats::hit(int attacker, int victim, float amount) {
  if (amount <= 0.0f) return;
  const int count = enlisted();
  if (attacker >= 0 && attacker < count) dealt_[attacker] += amount;
  if (victim >= 0 && victim < count) {
    taken_[victim] += amount;
    if (attacker >= 0 && attacker < count) lastAttacker_[victim] = attacker;
  }
}

void BattleStats::died(int victim) {
  if (victim < 0 || victim >= enlisted() || dead_[victim]) return;
  dead_[victim] = true;
  if (const int killer = lastAttacker_[victim]; killer >= 0) ++kills_[killer];
}

void BattleStats::finish(double gameTime) {
  if (endTime_ < 0.0) endTime_ = gameTime;
}

BattleReport BattleStats::report(double gameTime) const {
  BattleReport report;
  std::vector<TroopBattleLine> lines(troops_.size());
  for (size_t i = 0; i < troops_.size(); ++i)
    lines[i].troop = troops_[i].name;
  int best = -1;
  for (int unit = 0; unit < enlisted(); ++unit) {
    TroopBattleLine& line = lines[static_cast<size_t>(troop_[unit])];
    ++line.placed;
    if (!dead_[unit]) ++line.survivors;
    line.kills += kills_[unit];
    line.damageDealt += dealt_[unit];
    line.damageTaken += taken_[unit];
    // The first unit to reach the highest count is the best one.
    if (kills_[unit] > 0 && (best < 0 || kills_[unit] > kills_[best])) best = unit;
  }
  for (size_t i = 0; i < troops_.size(); ++i)
    (troops_[i].player ? report.player : report.enemy).push_back(lines[i]);
  if (startTime_ >= 0.0)
    report.durationSeconds = std::max(0.0, (endTime_ >= 0.0 ? endTime_ : gameTime) - startTime_);
  if (best >= 0) {
    const Troop& troop = troops_[static_cast<size_t>(troop_[best])];
    report.bestTroop = troop.name;
    report.bestIsPlayer = troop.player;
    report.bestKills = kills_[best];
  }
  return report;
}

}  // namespace game

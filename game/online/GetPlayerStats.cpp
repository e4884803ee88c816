#include "game/online/GetPlayerStats.h"

#include "game/battle/RosterStats.h"
#include "game/data/LevelScaling.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

namespace {

platform::PrefsStore& store() {
  return platform::PrefsStore::instance();
}

void setText(const platform::Ref<platform::ui::Text>& text, std::string value) {
  if (platform::ui::Text* t = text.get()) t->text = std::move(value);
}

}  // namespace

void GetPlayerStats::start() {
  GetTroopsLevels();
  platform::invokeRepeating(*this, 0.8f, 0.65f, [this] { GetPlayerInfo(); });
  platform::invokeRepeating(*this, 0.8f, 0.65f, [this] { checkPotions(); });
}

void GetPlayerStats::GetTroopsLevels() {
  game::GetTroopsLevels(troops);
}

void GetPlayerStats::GetPlayerInfo() {
  const std::string name = store().getString(StoreKeys::kUserName);
  const int defenses = readStoredInt(store(), StoreKeys::kDefenses);
  const int attacks = readStoredInt(store(), StoreKeys::kAttacks);
  const int killedByEnemy = readStoredInt(store(), StoreKeys::kKilledByEnemy);
  const int killedByKnight = readStoredInt(store(), StoreKeys::kKilledByKnight);
  GetTroopsLevels();
  const RosterStats stats = RosterStats::of(troops);
  const int attack = static_cast<int>(stats.attack);
  const int health = static_cast<int>(stats.health);
  setText(UserName, name);
  setText(ArmyLevel, "Army Level: " + std::to_string(stats.armyLevel));
  setText(DefensesWin, "Defenses Win: " + std::to_string(defenses));
  setText(AttacksWin, "Defenses Lost: " + std::to_string(attacks));
  setText(ArmyDef, "Army Total Health: " + std::to_string(health));
  setText(ArmyAtk, "Army Total Attack: " + std::to_string(attack));
  setText(EnemysKilled, "Total Enemies Killed: " + std::to_string(killedByKnight));
  setText(AlliatesDied, "Total Aliates Died: " + std::to_string(killedByEnemy));
  store().setInt(StoreKeys::kArmyLevel, stats.armyLevel);
  store().setInt(StoreKeys::kArmyAttack, attack);
  store().setInt(StoreKeys::kArmyHealth, health);
}

void GetPlayerStats::checkPotions() {
  if (!store().hasKey(StoreKeys::kAtkPotions)) return;
  setText(atkPotions, std::to_string(readStoredInt(store(), StoreKeys::kAtkPotions)));
  setText(defPotions, std::to_string(readStoredInt(store(), StoreKeys::kDefPotions)));
}

float GetPlayerStats::calculatePowerwitLevel(float Power, int Level) {
  return LevelScaling::calculatePowerwitLevel(Power, Level);
}

float GetPlayerStats::calculateSpeedwitLevel(float Power, int Level) {
  return LevelScaling::calculateSpeedwitLevel(Power, Level);
}

}  // namespace game

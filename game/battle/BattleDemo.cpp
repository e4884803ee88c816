#include "game/battle/BattleDemo.h"

#include "game/data/StoreKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PrefsStore.h"

namespace game {

void BattleDemo::start() {
  auto& store = platform::PrefsStore::instance();
  killedByEnemyBefore_ = store.getInt(StoreKeys::kKilledByEnemy);
  killedByKnightBefore_ = store.getInt(StoreKeys::kKilledByKnight);
  for (const ArmyDef& army : armies)
    spawnArmy(scene(), army);
}

void BattleDemo::printCounts() const {
  spdlog::info("t={}s Knight={} Enemy={}", nextReport_, scene().countWithTag("Knight"),
               scene().countWithTag("Enemy"));
}

void BattleDemo::update() {
  if (!winner_.empty()) return;
  elapsed_ += platform::Time::deltaTime;
  while (report && elapsed_ >= static_cast<float>(nextReport_)) {
    printCounts();
    ++nextReport_;
  }
  const int knights = scene().countWithTag("Knight");
  const int enemies = scene().countWithTag("Enemy");
  if (knights > 0 && enemies > 0 && elapsed_ < timeLimit) return;
  winner_ = knights > 0 && enemies == 0 ? "Knight" : enemies > 0 && knights == 0 ? "Enemy" : "draw";
  auto& store = platform::PrefsStore::instance();
  spdlog::info("winner: {}", winner_);
  spdlog::info("duration: {:.2f} s", elapsed_);
  spdlog::info("survivors: Knight={} Enemy={}", knights, enemies);
  // This battle's deaths, then the counters as stored (they add up over every battle played).
  const int killedByEnemy = store.getInt(StoreKeys::kKilledByEnemy);
  const int killedByKnight = store.getInt(StoreKeys::kKilledByKnight);
  spdlog::info("killedByEnemy: {} (stored {})", killedByEnemy - killedByEnemyBefore_,
               killedByEnemy);
  spdlog::info("killedByKnight: {} (stored {})", killedByKnight - killedByKnightBefore_,
               killedByKnight);
  if (quitWhenDone) platform::Application::quit();
}

}  // namespace game

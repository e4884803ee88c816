#include "game/battle/BattleDemo.h"

#include "game/data/StoreKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PrefsStore.h"

namespace game {

void BattleDemo::start() {
  for (const ArmyDef& army : armies) spawnArmy(scene(), army);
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
  spdlog::info("killedByEnemy: {}", store.getInt(StoreKeys::kKilledByEnemy));
  spdlog::info("killedByKnight: {}", store.getInt(StoreKeys::kKilledByKnight));
  if (quitWhenDone) platform::Application::quit();
}

}  // namespace game

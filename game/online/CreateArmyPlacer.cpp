#include "game/online/CreateArmyPlacer.h"

#include <string>

#include "game/data/CrossSceneInformation.h"
#include "game/data/StoreKeys.h"
#include "game/online/ArmyArray.h"
#include "game/online/OnlineDocuments.h"
#include "platform/anim/Animator.h"
#include "platform/core/SceneManager.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "spdlog/spdlog.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

namespace {

/// The scene publishing returns to.
constexpr const char* kOnlineMenu = "OnlineMenu";

nlohmann::json toJson(const platform::FieldValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<std::vector<std::int64_t>>(value);
}

/// Why the document read back is not the one written; empty when it is.
std::string writeMissing(const platform::Task<platform::DocumentSnapshot>& check,
                         const platform::FieldMap& written) {
  if (check.isFaulted() || check.isCanceled()) {
    const std::string error = check.errorMessage();
    return error.empty() ? std::string("the army service did not answer") : error;
  }
  const platform::DocumentSnapshot snapshot = check.result();
  for (const auto& [name, value] : written) {
    const auto stored = snapshot.fields.find(name);
    if (!snapshot.exists || stored == snapshot.fields.end() ||
        platform::fieldText(stored->second) != platform::fieldText(value))
      return "the army service did not keep the army";
  }
  return {};
}

}  // namespace

// --- scene start ------------------------------------------------------------------------------

void CreateArmyPlacer::start() {
  if (!levelData) return;
  SandBoxPlacement::start();
  showCoins();
  const int cells = cellCount();
  if (std::optional<std::vector<int>> stored = ArmyArray::loadPlayerArmy(cells)) {
    PlayerArmy = std::move(*stored);
    spawnMyArmy();
  } else {
    PlayerArmy = ArmyArray::empty(cells);
    SaveFillPlayerArrayArmy();
  }
}

void CreateArmyPlacer::spawnMyArmy() {
  const int g = gridSize;
  for (int c = 0; c < g; ++c) {
    for (int r = 0; r < g; ++r) {
      const int k = c * g + r;
      const int entry = k < static_cast<int>(PlayerArmy.size()) ? PlayerArmy[k] : ArmyArray::kEmpty;
      if (entry < 0 || entry >= static_cast<int>(troops.size())) continue;
      Vec3 position = gridIndexToPosition(k);
      if (position == Vec3(0.0f))
        position = gridCenter + Vec3(static_cast<float>(1 - g + 2 * c), 100.0f,
                                     static_cast<float>(1 - g + 2 * r));
      selected = entry;
      // The saved army stands on grid cells: it is rebuilt as cells are placed, so where the
      // pointer happens to rest when the scene opens cannot drop units of it.
      placeUnit(position, true);
    }
  }
  selected = 0;
}

// --- the army array ---------------------------------------------------------------------------

void CreateArmyPlacer::SaveFillPlayerArrayArmy() {
  // After a test battle the units no longer stand on their cells: the array of its start stays.
  if (testBattleStarted_) return;
  const int cells = cellCount();
  if (static_cast<int>(PlayerArmy.size()) < cells)
    PlayerArmy.resize(static_cast<size_t>(cells), ArmyArray::kEmpty);
  for (int k = 0; k < cells; ++k) {
    PlayerArmy[k] = ArmyArray::kEmpty;
    const Vec3 p = gridIndexToPosition(k);
    if (p == Vec3(0.0f)) continue;
    if (const GameObject* unit = unitsInRange(p)) PlayerArmy[k] = unitIndex(*unit);
  }
}

void CreateArmyPlacer::WritePlayerArmyLocal() {
  if (!enemyArmySelected) SaveFillPlayerArrayArmy();
  if (!ArmyArray::savePlayerArmy(PlayerArmy))
    spdlog::error("The defense army could not be stored on this device");
}

// --- budget -----------------------------------------------------------------------------------

bool CreateArmyPlacer::canPlace(const Vec3& position, bool placingGridCell) {
  if (!enemyArmySelected) {
    const Troop* troop = selectedTroop();
    if (!troop || coins < troop->troopCosts) return false;
  }
  return SandBoxPlacement::canPlace(position, placingGridCell);
}

void CreateArmyPlacer::unitPlaced(const Troop& troop) {
  if (enemyArmySelected) return;  // the test enemy army is free
  coins -= troop.troopCosts;
  showCoins();
}

void CreateArmyPlacer::unitErasing(const GameObject& unit) {
  if (enemyArmySelected) return;
  const int index = unitIndex(unit);
  if (index >= 0 && index < static_cast<int>(troops.size()))
    coins += troops[static_cast<size_t>(index)].troopCosts;
  showCoins();
}

void CreateArmyPlacer::showCoins() {
  if (platform::ui::Text* label = coinsText.get()) label->text = std::to_string(coins);
}

// --- operations the editor does before the sandbox's ------------------------------------------

void CreateArmyPlacer::showHideLeftPanel() {
  if (!enemyArmySelected) SaveFillPlayerArrayArmy();
  SandBoxPlacement::showHideLeftPanel();
}

void CreateArmyPlacer::toggleArmy() {
  if (!enemyArmySelected) SaveFillPlayerArrayArmy();
  SandBoxPlacement::toggleArmy();
}

void CreateArmyPlacer::startBattle() {
  WritePlayerArmyLocal();
  SandBoxPlacement::startBattle();
  if (battleStarted) testBattleStarted_ = true;
}

void CreateArmyPlacer::reloadScene() {
  WritePlayerArmyLocal();
  SandBoxPlacement::reloadScene();
}

// --- publishing -------------------------------------------------------------------------------

void CreateArmyPlacer::CreateArmyOnline() {
  if (publishing_) return;
  if (!enemyArmySelected) SaveFillPlayerArrayArmy();
  WritePlayerArmyLocal();
  WriteCloudArmy();
}

void CreateArmyPlacer::WriteCloudArmy() {
  const platform::PrefsStore& store = platform::PrefsStore::instance();
  documentId = store.getString(StoreKeys::kUserId);
  std::vector<int> levels;
  levels.reserve(troops.size());
  for (const Troop& troop : troops)
    levels.push_back(troop.level);
  const std::vector<int> army =
      ArmyArray::loadPlayerArmy(cellCount(), platform::PrefsStore::instance()).value_or(PlayerArmy);
  const platform::FieldMap data = {
      {"ArmyName", store.getString(StoreKeys::kUserName)},
      {"ArmyLevel", platform::intField(store.getInt(StoreKeys::kArmyLevel))},
      {"DefeseWin", platform::intField(store.getInt(StoreKeys::kDefenses))},
      {"DefeseLost", platform::intField(0)},
      {"ArmyAtkCell", platform::intField(store.getInt(StoreKeys::kArmyAttack))},
      {"ArmyDefCell", platform::intField(store.getInt(StoreKeys::kArmyHealth))},
      {"uid", store.getString(StoreKeys::kUserId)},
      {"TroopsLevels", platform::intArrayField(levels)},
      {"ArmyArray", platform::intArrayField(army)},
      {"userLevels", platform::intField(store.getInt(StoreKeys::kLevel))},
  };
  CrossSceneInformation::publishedArmy.clear();
  for (const auto& [name, value] : data)
    CrossSceneInformation::publishedArmy[name] = toJson(value);
  spdlog::info("publish or update");
  platform::startSequence(*this, WriteDoc(GetDocumentReference(), data));
}

platform::DocumentStore& CreateArmyPlacer::db() {
  return OnlineDocuments::db();
}

platform::CollectionReference CreateArmyPlacer::GetCollectionReference() {
  return OnlineDocuments::GetCollectionReference(collectionPath);
}

platform::DocumentReference CreateArmyPlacer::GetDocumentReference() {
  if (documentId.empty()) return GetCollectionReference().newDocument();
  return GetCollectionReference().document(documentId);
}

platform::Sequence CreateArmyPlacer::WriteDoc(platform::DocumentReference doc,
                                              platform::FieldMap data) {
  publishing_ = true;
  showStatus("Publishing...");
  doc.setMerge(data);
  // The write answers nothing; reading the document back tells whether it arrived. A fresh
  // document may be named by the service, so it is not read back.
  if (!doc.fresh()) {
    const platform::Task<platform::DocumentSnapshot> check = doc.getSnapshot();
    while (!check.isCompleted())
      co_await platform::nextFrame();
    if (const std::string missing = writeMissing(check, data); !missing.empty()) {
      spdlog::warn("The defense army of {} was not published: {}", doc.id(), missing);
      std::string status = "Publishing failed: ";
      status += missing;
      status += ". Your army is kept on this device; press Publish to try again.";
      showStatus(status);
      publishing_ = false;
      co_return;
    }
  }
  if (platform::Animator* fade = transition.get()) fade->setTrigger("fade");
  co_await platform::wait(kPublishWait);
  platform::SceneManager::instance().loadScene(kOnlineMenu);
}

void CreateArmyPlacer::showStatus(const std::string& status) {
  if (platform::ui::Text* label = publishStatusText.get()) label->text = status;
}

}  // namespace game

#include "game/online/GetArmysPublished.h"

#include <algorithm>
#include <limits>

#include <spdlog/spdlog.h>

#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "game/online/OnlineDocuments.h"
#include "game/online/PendingWrites.h"
#include "game/online/VerticalArmyCell.h"
#include "game/rewards/AdFlow.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/services/AdService.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/UiTree.h"

namespace game {

namespace {

// "<prefix><n>", built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" +
// string.
std::string withNumber(std::string prefix, long long n) {
  prefix += std::to_string(n);
  return prefix;
}

using platform::fieldInt;
using platform::FieldMap;

platform::PrefsStore& store() {
  return platform::PrefsStore::instance();
}

void setText(const platform::Ref<platform::ui::Text>& text, std::string value) {
  if (platform::ui::Text* t = text.get()) t->text = std::move(value);
}

// Raises the stored int `key` to `fromDoc` when that is higher (kept inside the key's range).
void raiseTo(std::string_view key, int fromDoc) {
  const StoredRange<int> range = storedIntRange(key);
  fromDoc = std::clamp(fromDoc, range.low, range.high);
  if (readStoredInt(store(), key) < fromDoc) store().setInt(key, fromDoc);
}

// Raises the stored int `key` to the document's `field` when the document has it.
void raise(const FieldMap& doc, const std::string& field, std::string_view key) {
  auto value = doc.find(field);
  if (value != doc.end()) raiseTo(key, fieldInt(value->second));
}

// Gems for `wins` defense wins, stopping at the largest int.
int gemsFor(int wins) {
  const std::int64_t gems = std::int64_t{GetArmysPublished::kGemsPerDefense} * std::max(wins, 0);
  return static_cast<int>(std::min<std::int64_t>(gems, std::numeric_limits<int>::max()));
}

// Copies the document's defense record to the device as it is.
void copyDefenseRecord(const FieldMap& doc) {
  if (auto win = doc.find("DefeseWin"); win != doc.end())
    store().setInt(StoreKeys::kDefenses, fieldInt(win->second));
  if (auto lost = doc.find("DefeseLost"); lost != doc.end())
    store().setInt(StoreKeys::kAttacks, fieldInt(lost->second));
}

}  // namespace

void GetArmysPublished::start() {
  // Battle results that did not reach the store yet go out again.
  PendingWrites::flush();
  platform::Time::targetFrameRate = 60;
  platform::Time::screenSleepAllowed = false;
  // SetDelegates: the interstitial shown before a collection only logs.
  platform::AdService::instance().setInterstitialHandler(
      AdFlow::interstitialHandler(nullptr, nullptr));
}

int GetArmysPublished::levelBound(int armyLevel) {
  return std::clamp(armyLevel - 55, 2, 300);
}

int GetArmysPublished::gemValue(int armyLevel, int defeseLost) {
  return 2 * ((armyLevel + 75) / (defeseLost + 1));
}

platform::CollectionReference GetArmysPublished::GetCollectionReference() {
  return OnlineDocuments::GetCollectionReference(collectionPath);
}

platform::DocumentReference GetArmysPublished::GetDocumentReference() {
  return OnlineDocuments::GetDocumentReference(collectionPath,
                                               store().getString(StoreKeys::kUserId));
}

void GetArmysPublished::WriteDoc(const platform::DocumentReference& doc, const FieldMap& data) {
  platform::startSequence(*this, OnlineDocuments::WriteDoc(doc, data, 0.65f, nullptr, nullptr));
}

void GetArmysPublished::GetMyCollections() {
  const int bound = levelBound(readStoredInt(store(), StoreKeys::kArmyLevel));
  GetCollectionReference()
      .whereAtLeast("ArmyLevel", bound, kQueryLimit)
      .continueWithOnMainThread([self = platform::Ref<GetArmysPublished>(this)](
                                    const platform::Task<platform::QuerySnapshot>& task) {
        GetArmysPublished* screen = self.get();
        if (!screen) return;
        if (task.isFaulted() || task.isCanceled()) {
          spdlog::info("FAIL TO GET");
          return;
        }
        const std::string own = store().getString(StoreKeys::kUserId);
        for (const platform::DocumentSnapshot& army : task.result().documents) {
          if (army.id == own) {
            copyDefenseRecord(army.fields);
            continue;
          }
          screen->addRow(army);
        }
        platform::startSequence(*screen, screen->Load());
      });
}

bool GetArmysPublished::addRow(const platform::DocumentSnapshot& army) {
  const FieldMap& f = army.fields;
  for (const char* field : {"ArmyLevel", "ArmyAtkCell", "ArmyDefCell", "DefeseWin", "DefeseLost",
                            "ArmyName", "uid", "TroopsLevels", "ArmyArray"}) {
    if (!f.count(field)) return false;
  }
  platform::GameObject* original = Cell.get();
  if (!original) return false;
  platform::GameObject& row =
      platform::ui::instantiateLocal(scene(), *original, ArmyListGroup.get());
  row.setActive(true);
  row.transform().localScale = {1.0f, 1.0f, 0.0f};
  auto* cell = row.getComponent<VerticalArmyCell>();
  if (!cell) return true;
  const auto text = [&f](const char* field) { return platform::fieldText(f.at(field)); };
  const auto number = [&f](const char* field) { return std::to_string(fieldInt(f.at(field))); };
  setText(cell->ArmyLevelCell, "Army LvL. " + number("ArmyLevel"));
  setText(cell->ArmyAtkCell, "Army Attack: " + number("ArmyAtkCell"));
  setText(cell->ArmyDefCell, "Army Defense: " + number("ArmyDefCell"));
  setText(cell->DefensesWinCell, "Defense Win: " + number("DefeseWin"));
  setText(cell->AttacksWinCell, "Defense Lost: " + number("DefeseLost"));
  setText(cell->UserNameCell, text("ArmyName"));
  cell->uidUser = text("uid");
  setText(cell->GemsWinCell,
          withNumber("+", gemValue(fieldInt(f.at("ArmyLevel")), fieldInt(f.at("DefeseLost")))));
  cell->TroopsLevels = platform::fieldList(f.at("TroopsLevels"));
  cell->EnemyArmy = platform::fieldList(f.at("ArmyArray"));
  return true;
}

platform::Sequence GetArmysPublished::Load() {
  co_await platform::wait(0.2f);
  if (platform::ui::Text* notice = loginOnlineAlertText.get())
    notice->gameObject().setActive(false);
}

void GetArmysPublished::getMyArmyDocAsync() {
  GetDocumentReference().getSnapshot().continueWithOnMainThread(
      [self = platform::Ref<GetArmysPublished>(this)](
          const platform::Task<platform::DocumentSnapshot>& task) {
        if (task.isFaulted() || task.isCanceled()) {
          spdlog::info("FAIL TO GET");
          return;
        }
        const std::optional<FieldMap> doc = task.result().toDictionary();
        if (!doc) return;
        // The whole sync reaches storage together or not at all.
        platform::PrefsStore::Batch batch(store());
        copyDefenseRecord(*doc);
        if (auto win = doc->find("DefeseWin"); win != doc->end()) {
          if (GetArmysPublished* screen = self.get())
            screen->showCollectable(fieldInt(win->second));
        }
        if (auto levels = doc->find("TroopsLevels"); levels != doc->end()) {
          const std::vector<std::int64_t> list = platform::fieldList(levels->second);
          for (size_t i = 0; i < list.size(); ++i)
            raiseTo(StoreKeys::unitLevel(static_cast<int>(i)),
                    fieldInt(platform::intField(list[i])));
        }
        spdlog::info("--------------------- SYNC Levels ----------------");
        raise(*doc, "userLevels", StoreKeys::kLevel);
        spdlog::info("--------------------- SYNC Gems ----------------");
        raise(*doc, "userGems", StoreKeys::kPlayerGems);
        spdlog::info("--------------------- SYNC Potions ----------------");
        raise(*doc, "atkPotions", StoreKeys::kAtkPotions);
        raise(*doc, "defPotions", StoreKeys::kDefPotions);
        spdlog::info("--------------------- SYNC END ----------------");
      });
}

void GetArmysPublished::showCollectable(int defenseWins) {
  setText(GemsRecolect, withNumber("+", gemsFor(defenseWins)));
  setText(TextDefenses, withNumber("Recolect ", defenseWins) + " Defense Win");
}

void GetArmysPublished::createArmy() {
  platform::SceneManager::instance().loadScene("CreateArmy");
}

void GetArmysPublished::recolectDefenses() {
  platform::AdService& ads = platform::AdService::instance();
  if (ads.isInterstitialAdLoaded()) ads.showInterstitialAd();
  showCollectable(0);
  platform::PrefsStore::Batch batch(store());  // paid and zeroed together
  addGems(gemsFor(readStoredInt(store(), StoreKeys::kDefenses)));
  store().setInt(StoreKeys::kDefenses, 0);
  WriteCloudArmyDefensesRecolect();
}

void GetArmysPublished::addGems(int gemsReward) {
  AdFlow::addGems(gemsReward);
}

void GetArmysPublished::WriteCloudArmyDefensesRecolect() {
  WriteDoc(GetDocumentReference(), {{"DefeseWin", platform::intField(0)}});
}

}  // namespace game

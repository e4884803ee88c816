#include "game/online/CharacterPlacementOnline.h"

#include <spdlog/spdlog.h>

#include "game/battle/Unit.h"
#include "game/data/StoreKeys.h"
#include "game/online/LoadOnlineArmy.h"
#include "game/online/OnlineDocuments.h"
#include "game/online/PendingWrites.h"
#include "game/placement/BattleWatch.h"
#include "game/placement/UnitActivation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"

namespace game {

using platform::GameObject;

namespace {

// The potions' tints, added to every material's colour; alpha 0.8.
constexpr platform::Color kAttackTint{0.65f, 0.0f, 0.0f, 0.0f};
constexpr platform::Color kDefenseTint{0.0f, 0.0f, 0.65f, 0.0f};
constexpr float kTintAlpha = 0.8f;
// The opponent's level label sits this far above the health bar, world units.
constexpr float kLabelLift = 0.28f;

int textInt(const std::string& text) {
  return platform::fieldInt(platform::FieldValue(text));
}

}  // namespace

CharacterPlacementOnline::CharacterPlacementOnline()
    : CharacterPlacement(Mode{.kind = PlacementKind::Online,
                              .levelAsset = kCampaignLevelData,
                              .campaign = false,
                              .eventInfo = "",
                              .exitScene = kOnlineMenu,
                              .gridSize = 12,
                              .coins = kCoins,
                              .demoCharacter = false}) {
  // The opponent's gem value is set when the scene starts.
  gemsReward = 0;
}

// --- creation and scene start -----------------------------------------------------------------

void CharacterPlacementOnline::awake() {
  CharacterPlacement::awake();
  documentId = LoadOnlineArmy::uidUser;
  if (platform::ui::Text* info = levelInfo.get()) {
    std::string text = LoadOnlineArmy::UserName;
    text += " Level ";
    text += LoadOnlineArmy::ArmyLevel;
    info->text = text;
  }
}

void CharacterPlacementOnline::start() {
  // Results of earlier attacks that did not reach the store go out first.
  PendingWrites::flush();
  CharacterPlacement::start();
  gemsReward = textInt(LoadOnlineArmy::GemsWin);
  CheckPotionsAvailables();
  if (platform::ui::Text* status = writeStatus.get()) status->text.clear();
}

// --- units ------------------------------------------------------------------------------------

void CharacterPlacementOnline::disableUnit(GameObject& unit, int level) {
  if (level != -1) {
    const GameObject* label = LevelTextEnemys.get();
    const platform::Transform* health = unit.transform().find("Health");
    if (label && health) {
      GameObject& made =
          scene().instantiate(*label, health->position() + platform::Vec3(0.0f, kLabelLift, 0.0f),
                              platform::Quat(1, 0, 0, 0), &unit.transform());
      made.setActive(true);
      if (auto* text = made.getComponent<platform::ui::Text>()) {
        std::string caption = "LvL. ";
        caption += std::to_string(level);
        text->text = caption;
      }
    }
  }
  disableUnit(unit);
}

// --- potions ----------------------------------------------------------------------------------

void CharacterPlacementOnline::CheckPotionsAvailables() {
  const platform::PrefsStore& store = platform::PrefsStore::instance();
  if (platform::ui::Button* atk = atkPotionButton.get();
      atk && store.getInt(StoreKeys::kAtkPotions) <= 0)
    atk->gameObject().setActive(false);
  if (platform::ui::Button* def = defPotionButton.get();
      def && store.getInt(StoreKeys::kDefPotions) <= 0)
    def->gameObject().setActive(false);
}

void CharacterPlacementOnline::battleBegun() {
  platform::invoke(*this, kPotionDelay, [this] { enablePotions(); });
}

void CharacterPlacementOnline::enablePotions() {
  // A battle that ended before the delay keeps its potions.
  if (!battleStarted) return;
  if (platform::ui::Button* atk = atkPotionButton.get()) atk->setInteractable(true);
  if (platform::ui::Button* def = defPotionButton.get()) def->setInteractable(true);
}

void CharacterPlacementOnline::potionUsed(platform::ui::Button* button, std::string_view key) {
  if (button) button->setInteractable(false);
  platform::PrefsStore& store = platform::PrefsStore::instance();
  store.setInt(key, store.getInt(key) - 1);
}

void CharacterPlacementOnline::atkPotionButtonClicked() {
  platform::ui::Button* button = atkPotionButton.get();
  if (!battleStarted || (button && !button->interactable)) return;
  potionUsed(button, StoreKeys::kAtkPotions);
  atkPotion();
}

void CharacterPlacementOnline::defPotionButtonClicked() {
  platform::ui::Button* button = defPotionButton.get();
  if (!battleStarted || (button && !button->interactable)) return;
  potionUsed(button, StoreKeys::kDefPotions);
  defPotion();
}

void CharacterPlacementOnline::tintPlacedUnits(const platform::Color& add) {
  for (const platform::Ref<GameObject>& ref : placedUnits) {
    GameObject* unit = ref.get();
    if (!unit || unit->destroyRequested()) continue;
    for (auto* renderer : unit->getComponentsInChildren<platform::MeshRenderer>(true)) {
      for (platform::MaterialSlot& material : renderer->materials.edit()) {
        material.shader = "Unlit/UnlitAlphaWithFade";
        material.color = {material.color.r + add.r, material.color.g + add.g,
                          material.color.b + add.b, kTintAlpha};
      }
    }
  }
}

void CharacterPlacementOnline::atkPotion() {
  tintPlacedUnits(kAttackTint);
  for (const platform::Ref<GameObject>& ref : placedUnits) {
    if (GameObject* unit = ref.get(); unit && !unit->destroyRequested()) {
      if (Unit* fighter = unit->getComponent<Unit>()) fighter->damage *= 2.0f;
    }
  }
}

void CharacterPlacementOnline::defPotion() {
  tintPlacedUnits(kDefenseTint);
  for (const platform::Ref<GameObject>& ref : placedUnits) {
    if (GameObject* unit = ref.get(); unit && !unit->destroyRequested()) {
      if (Unit* fighter = unit->getComponent<Unit>()) fighter->lives *= 2.0f;
    }
  }
}

// --- the end of the attack --------------------------------------------------------------------

void CharacterPlacementOnline::defeatGame() {
  if (platform::Animator* panel = endPanel.get()) panel->setTrigger("defeat");
  cloudWriteWinDefense();
  writeCloudPotions();
}

void CharacterPlacementOnline::winGame() {
  if (platform::ui::Text* text = gemsTextReward.get()) {
    std::string reward = "+";
    reward += std::to_string(gemsReward);
    text->text = reward;
  }
  if (platform::Animator* panel = endPanel.get()) panel->setTrigger("victory");
  addGems();
  cloudWriteLostDefense();
  writeCloudPotions();
}

void CharacterPlacementOnline::cloudWriteWinDefense() {
  WriteDoc(GetDocumentReference(documentId),
           {{"DefeseWin", platform::intField(textInt(LoadOnlineArmy::DefensesWin) + 1)}});
}

void CharacterPlacementOnline::cloudWriteLostDefense() {
  WriteDoc(GetDocumentReference(documentId),
           {{"DefeseLost", platform::intField(textInt(LoadOnlineArmy::AttacksWin) + 1)}});
}

void CharacterPlacementOnline::writeCloudPotions() {
  const platform::PrefsStore& store = platform::PrefsStore::instance();
  const std::string own = store.getString(StoreKeys::kUserId);
  if (own.empty()) {
    spdlog::warn("The potion counts are not written: nobody is signed in on this device");
    return;
  }
  WriteDoc(GetDocumentReference(own),
           {{"atkPotions", platform::intField(store.getInt(StoreKeys::kAtkPotions))},
            {"defPotions", platform::intField(store.getInt(StoreKeys::kDefPotions))}});
}

platform::DocumentStore& CharacterPlacementOnline::db() const {
  return OnlineDocuments::db();
}

platform::CollectionReference CharacterPlacementOnline::GetCollectionReference() const {
  return OnlineDocuments::GetCollectionReference(collectionPath);
}

platform::DocumentReference CharacterPlacementOnline::GetDocumentReference(
    const std::string& documentid) const {
  return OnlineDocuments::GetDocumentReference(collectionPath, documentid);
}

void CharacterPlacementOnline::WriteDoc(const platform::DocumentReference& doc,
                                        const platform::FieldMap& data) {
  if (doc.id().empty()) {
    spdlog::warn("No army document to write {} fields to", data.size());
    return;
  }
  ++writesSent_;
  if (platform::ui::Text* status = writeStatus.get()) status->text = kSending;
  const platform::Ref<CharacterPlacementOnline> self(this);
  PendingWrites::send(doc, data, [self](bool stored) {
    if (CharacterPlacementOnline* placement = self.get()) placement->writeAnswered(stored);
  });
  platform::invoke(*this, kWriteWait,
                   [id = doc.id()] { spdlog::info("Defense Lost for: {}", id); });
}

void CharacterPlacementOnline::writeAnswered(bool stored) {
  ++writesAnswered_;
  if (!stored) ++writesKept_;
  platform::ui::Text* status = writeStatus.get();
  if (!status) return;
  if (writesKept_ > 0) {
    status->text = kKept;
  } else if (writesAnswered_ >= writesSent_) {
    status->text = kSent;
  }
}

}  // namespace game

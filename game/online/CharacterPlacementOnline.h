#pragma once
// The online attack's controller: the campaign controller in its online mode (a 12 x 12 grid,
// a fixed budget of 2500 coins, no demo character, placing through the grid view) against the
// opponent chosen in the opponent list, plus the attack and defense potions and the result
// written into the opponent's document. Only the opponent's "DefeseWin" / "DefeseLost" and the
// player's own potion counts are written; every write is kept on the device until the store
// holds it (PendingWrites), so no result is lost when the network fails.

#include <string>

#include "game/placement/CharacterPlacement.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/services/DocumentStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

/// Placement and battle controller of the scene "OnlineBattle".
class CharacterPlacementOnline : public CharacterPlacement {
 public:
  /// The coin budget of every attack.
  static constexpr int kCoins = 2500;
  /// Game time after the start of the battle from which the potions can be used, seconds.
  static constexpr float kPotionDelay = 6.5f;
  /// Wait of the timed writes, seconds of game time.
  static constexpr float kWriteWait = 0.65f;
  /// Where the attack leads back to.
  static constexpr const char* kOnlineMenu = "OnlineMenu";

  CharacterPlacementOnline();

  platform::Ref<platform::GameObject> LevelTextEnemys;  ///< template of the opponent's labels
  platform::Ref<platform::ui::Button> atkPotionButton;
  platform::Ref<platform::ui::Button> defPotionButton;
  std::string documentId;  ///< the opponent's army document
  std::string collectionPath = "armys";
  /// Tells whether the result reached the store, or is kept on the device to be sent later.
  platform::Ref<platform::ui::Text> writeStatus;

  template <class V>
  void visit(V& v) {
    CharacterPlacement::visit(v);
    v("LevelTextEnemys", LevelTextEnemys);
    v("atkPotionButton", atkPotionButton);
    v("defPotionButton", defPotionButton);
    v("documentId", documentId);
    v("collectionPath", collectionPath);
    v("writeStatus", writeStatus);
  }

  using CharacterPlacement::disableUnit;
  /// Makes a unit inert; an opponent's unit (`level` not −1) gets the label "LvL. <level>" above
  /// its health bar.
  void disableUnit(platform::GameObject& unit, int level);

  /// Hides the button of each potion kind the player holds none of.
  void CheckPotionsAvailables();
  /// Makes both potion buttons usable (kPotionDelay into the battle).
  void enablePotions();
  void atkPotionButtonClicked();
  void defPotionButtonClicked();
  /// Doubles the damage of every living placed unit and tints it red.
  void atkPotion();
  /// Doubles the health of every living placed unit and tints it blue.
  void defPotion();

  /// The attack failed: the defense held.
  void defeatGame();
  void winGame() override;
  void cloudWriteWinDefense();
  void cloudWriteLostDefense();
  void writeCloudPotions();

  platform::DocumentStore& db() const;
  platform::CollectionReference GetCollectionReference() const;
  platform::DocumentReference GetDocumentReference(const std::string& documentid) const;
  /// The timed write: kept, sent, then after kWriteWait the log line.
  void WriteDoc(const platform::DocumentReference& doc, const platform::FieldMap& data);

  /// Status texts of the result writes.
  static constexpr const char* kSending = "Sending the result...";
  static constexpr const char* kSent = "Result saved online";
  static constexpr const char* kKept =
      "No connection: the result is kept on this device and sent when you are back online";

 protected:
  void awake() override;
  void start() override;
  void loseGame() override { defeatGame(); }
  void battleBegun() override;

 private:
  void potionUsed(platform::ui::Button* button, std::string_view key);
  void tintPlacedUnits(const platform::Color& add);
  void writeAnswered(bool stored);

  int writesSent_ = 0;
  int writesKept_ = 0;
  int writesAnswered_ = 0;
};

}  // namespace game

#pragma once
// The defense army editor: the sandbox's two grids and test battle, with a coin budget for the
// player's army (the test enemy army is free), the player's army kept on the device as an army
// array under "PlayerArmy" and rebuilt at every scene start, and a publish button that writes the
// army document and goes back to the online menu.

#include <string>
#include <vector>

#include "game/placement/SandBoxPlacement.h"
#include "platform/services/DocumentStore.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Text.h"

namespace game {

/// Placement controller of the "CreateArmy" scene.
class CreateArmyPlacer : public SandBoxPlacement {
 public:
  /// The coin budget of a defense army.
  static constexpr int kStartCoins = 2500;
  /// Game seconds between the fade and the online menu.
  static constexpr float kPublishWait = 0.65f;

  platform::Ref<platform::ui::Text> coinsText;  ///< shows `coins`
  int coins = kStartCoins;                      ///< budget left for the player's army
  std::vector<int> PlayerArmy;                  ///< the player's army, one entry per grid cell
  std::string documentId;                       ///< the document publishing writes
  std::string collectionPath = "armys";
  /// Tells the player how publishing went ("Publishing...", or why it failed).
  platform::Ref<platform::ui::Text> publishStatusText;

  template <class V>
  void visit(V& v) {
    SandBoxPlacement::visit(v);
    v("coinsText", coinsText);
    v("coins", coins);
    v("PlayerArmy", PlayerArmy);
    v("documentId", documentId);
    v("collectionPath", collectionPath);
    v("publishStatusText", publishStatusText);
  }

  /// Rebuilds the saved army on the player's grid, each unit bought from the budget.
  void spawnMyArmy();
  /// Reads the player's grid into `PlayerArmy` (not any more once a test battle has started).
  void SaveFillPlayerArrayArmy();
  /// Stores `PlayerArmy` under "PlayerArmy" (read from the grid first while it is edited).
  void WritePlayerArmyLocal();
  /// The publish button.
  void CreateArmyOnline();
  /// Writes the army document: every published field, then back to the online menu.
  void WriteCloudArmy();
  /// The document `documentId`, or a fresh one when it is empty.
  platform::DocumentReference GetDocumentReference();
  platform::CollectionReference GetCollectionReference();
  /// The store's default instance.
  platform::DocumentStore& db();
  /// The timed write: merge write, the fade, the wait, the online menu. The write is read back
  /// first: a write that did not arrive keeps the player in the editor and says so.
  platform::Sequence WriteDoc(platform::DocumentReference doc, platform::FieldMap data);

  bool canPlace(const platform::Vec3& position, bool placingGridCell) override;
  void showHideLeftPanel() override;
  /// The switch button; the player's army is read first while it is edited.
  void toggleArmy();
  /// The test battle: the army is stored first.
  void startBattle();
  /// The replay button: the army is stored first.
  void reloadScene();

  PlacementKind kind() const override { return PlacementKind::ArmyEditor; }

 protected:
  void start() override;

  bool troopLocked(int index) const override { return PlacementCore::troopLocked(index); }
  bool showsTroopCost() const override { return true; }
  bool switchShowsAd() const override { return false; }
  void unitPlaced(const Troop& troop) override;
  void unitErasing(const platform::GameObject& unit) override;

 private:
  void showCoins();
  void showStatus(const std::string& status);

  /// Set once a test battle has started here: the units no longer stand on their cells.
  bool testBattleStarted_ = false;
  /// A publish is under way (a second press waits for it).
  bool publishing_ = false;
};

}  // namespace game

#pragma once
// The armies screen of the online menu: the list of other players' published armies near the
// player's own level, the collection of his defense wins as gems, the way to the army editor, and
// the progress sync from his army document back to the device.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/services/DocumentStore.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Text.h"

namespace game {

/// Controller of the armies screen.
class GetArmysPublished : public platform::Behaviour {
 public:
  /// Most armies one query lists.
  static constexpr int kQueryLimit = 30;
  /// Gems per collected defense win.
  static constexpr int kGemsPerDefense = 120;

  /// Container of the rows (a vertical layout group).
  platform::Ref<platform::Transform> ArmyListGroup;
  /// Row template; carries a VerticalArmyCell.
  platform::Ref<platform::GameObject> Cell;
  /// A notice hidden once the list is built.
  platform::Ref<platform::ui::Text> loginOnlineAlertText;
  /// Gems waiting to be collected: "+" and the number.
  platform::Ref<platform::ui::Text> GemsRecolect;
  /// "Recolect <n> Defense Win".
  platform::Ref<platform::ui::Text> TextDefenses;
  std::string collectionPath = "armys";

  template <class V>
  void visit(V& v) {
    v("ArmyListGroup", ArmyListGroup);
    v("Cell", Cell);
    v("loginOnlineAlertText", loginOnlineAlertText);
    v("GemsRecolect", GemsRecolect);
    v("TextDefenses", TextDefenses);
    v("collectionPath", collectionPath);
  }

  /// Queries the armies of level ≥ own level − 55 (at most 30) and adds a row for each of
  /// another player.
  void GetMyCollections();
  /// The progress sync: raises device values from the player's own army document.
  void getMyArmyDocAsync();
  /// Loads the army editor.
  void createArmy();
  /// Pays the uncollected defense wins as gems and zeroes them, here and in the document.
  void recolectDefenses();
  /// "playerGems" += gemsReward.
  void addGems(int gemsReward);
  void WriteCloudArmyDefensesRecolect();
  /// Waits 0.2 s, then hides the notice.
  platform::Sequence Load();

  platform::CollectionReference GetCollectionReference();
  /// The player's own document (id: the stored "UserId").
  platform::DocumentReference GetDocumentReference();
  /// The timed write (0.65 s, no closing step).
  void WriteDoc(const platform::DocumentReference& doc, const platform::FieldMap& data);

  /// The query's lower bound for a stored army level: level − 55 clamped to 2…300.
  static int levelBound(int armyLevel);
  /// Gems an army is worth: 2 × ((ArmyLevel + 75) / (DefeseLost + 1)).
  static int gemValue(int armyLevel, int defeseLost);
  /// The collect texts for `defenseWins` uncollected wins.
  void showCollectable(int defenseWins);

 protected:
  void start() override;

 private:
  // Adds a row for one army document; false when a field it shows is missing.
  bool addRow(const platform::DocumentSnapshot& army);
};

}  // namespace game

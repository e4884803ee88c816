#pragma once
// The end panel's statistics page: a table per side of what each troop did in the battle that
// just ended, its duration and its best unit. Rows are made from a template, one per troop, so the
// table is as long as the armies were varied.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game {

struct BattleReport;

/// Fills and shows the statistics page.
class BattleStatsView : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> page;         ///< shown by show(), hidden by hide()
  platform::Ref<platform::Transform> rows;          ///< parent of the made rows (a vertical layout)
  platform::Ref<platform::GameObject> rowTemplate;  ///< cells "Troop", "Placed", "Survivors",
                                                    ///< "Kills", "Dealt", "Taken"
  platform::Ref<platform::ui::Text> summary;        ///< duration and best unit

  template <class V>
  void visit(V& v) {
    v("page", page);
    v("rows", rows);
    v("rowTemplate", rowTemplate);
    v("summary", summary);
  }

  /// Fills the table from the last ended battle and shows the page.
  void show();
  /// Hides the page.
  void hide();
  /// Fills the table from `report` (show() passes the last battle's).
  void fill(const BattleReport& report);

 protected:
  void start() override;
};

}  // namespace game

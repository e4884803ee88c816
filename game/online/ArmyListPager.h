#pragma once
// Shows the opponent rows a screenful at a time: as many rows as the list's height holds, moved on
// by the arrow buttons, the mouse wheel or a drag, with "1-5 of 12" beneath. While the list is
// empty after loading, a notice says so.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Text.h"

namespace game {

/// Pager of the opponent list.
class ArmyListPager : public platform::Behaviour,
                      public platform::ui::ScrollHandler,
                      public platform::ui::DragHandler {
 public:
  /// The rows' layout group.
  platform::Ref<platform::ui::VerticalLayoutGroup> rows;
  platform::Ref<platform::GameObject> upButton;
  platform::Ref<platform::GameObject> downButton;
  /// "first-last of count"; empty while there are no rows.
  platform::Ref<platform::ui::Text> positionText;
  /// Shown while the list is empty and the loading notice is gone.
  platform::Ref<platform::GameObject> emptyNotice;
  /// The notice shown until the list has loaded.
  platform::Ref<platform::GameObject> loadingNotice;
  /// Index of the first row shown.
  int first = 0;

  template <class V>
  void visit(V& v) {
    v("rows", rows);
    v("upButton", upButton);
    v("downButton", downButton);
    v("positionText", positionText);
    v("emptyNotice", emptyNotice);
    v("loadingNotice", loadingNotice);
    v("first", first);
  }

  /// One screenful back / on.
  void pageUp();
  void pageDown();
  /// Rows that fit the list's height (at least one).
  int visibleRows() const;

  void onScroll(const platform::ui::PointerEvent& event) override;
  void onDrag(const platform::ui::PointerEvent& event) override;

 protected:
  void lateUpdate() override;

 private:
  int rowCount() const;
  // Row height plus spacing, canvas units; 0 without rows.
  float rowStep() const;

  float dragged_ = 0.0f;  // drag not yet turned into rows, screen pixels
};

}  // namespace game

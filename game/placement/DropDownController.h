#pragma once
// Greys out options of a dropdown: after the dropdown opened its list on a click, the options whose
// indexes are listed cannot be chosen. The speed menu locks its fastest speeds with it until they
// are unlocked.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace platform::ui {
class Dropdown;
}

namespace game {

/// Locks listed options of the dropdown on its object; must come after the Dropdown component.
class DropDownController : public platform::Behaviour, public platform::ui::PointerClickHandler {
 public:
  /// 0-based indexes of the options that cannot be chosen.
  std::vector<int> indexesToDisable;
  platform::Ref<platform::ui::Dropdown> _dropdown;

  template <class V>
  void visit(V& v) {
    v("indexesToDisable", indexesToDisable);
    v("_dropdown", _dropdown);
  }

  /// Runs after the dropdown's own click handler has opened the list.
  void OnPointerClick(const platform::ui::PointerEvent& event);
  void onPointerClick(const platform::ui::PointerEvent& event) override { OnPointerClick(event); }

 protected:
  void awake() override;
};

}  // namespace game

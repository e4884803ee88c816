#include "game/placement/DropDownController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Toggle.h"

namespace game {

void DropDownController::awake() {
  _dropdown.reset(getComponent<platform::ui::Dropdown>());
}

void DropDownController::OnPointerClick(const platform::ui::PointerEvent&) {
  platform::ui::Dropdown* dropdown = _dropdown.get();
  if (!dropdown) return;
  // The open list is the dropdown's child canvas; without one the click opened nothing.
  platform::ui::Canvas* list = nullptr;
  for (platform::Transform* child : gameObject().transform().children()) {
    if (!child->gameObject().activeSelf() || child->gameObject().destroyRequested()) continue;
    if (auto* canvas = child->gameObject().getComponent<platform::ui::Canvas>()) list = canvas;
  }
  if (!list) return;
  const auto toggles = list->gameObject().getComponentsInChildren<platform::ui::Toggle>(true);
  // Toggle 0 is the item template; toggle i is option i − 1.
  for (size_t i = 1; i < toggles.size(); ++i) {
    const int option = static_cast<int>(i) - 1;
    const bool locked = std::find(indexesToDisable.begin(), indexesToDisable.end(), option) !=
                        indexesToDisable.end();
    toggles[i]->interactable = !locked;
  }
}

}  // namespace game

#include "game/camera/PrefabBindings.h"

#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace game {

namespace {

void repoint(std::vector<platform::OperationBinding>& bindings, platform::GameObject& copyRoot) {
  for (platform::OperationBinding& binding : bindings) {
    platform::GameObject* target = binding.target.get();
    if (!target || !target->scene().isPrefabLibrary()) continue;
    // The target's path below its prefab root names the same object below the copy.
    std::vector<const platform::Transform*> chain;
    for (const platform::Transform* t = &target->transform(); t->parent(); t = t->parent())
      chain.push_back(t);
    platform::Transform* here = &copyRoot.transform();
    // Same sibling positions and names all the way down, or it is not a copy of that prefab.
    for (auto it = chain.rbegin(); it != chain.rend() && here; ++it) {
      const int index = (*it)->siblingIndex();
      here = index < here->childCount() ? here->child(index) : nullptr;
      if (here && here->gameObject().name != (*it)->gameObject().name) here = nullptr;
    }
    if (here) binding.target.reset(&here->gameObject());
  }
}

}  // namespace

void repointPrefabBindings(platform::GameObject& copyRoot) {
  for (auto* button : copyRoot.getComponentsInChildren<platform::ui::Button>(true)) {
    repoint(button->onClick, copyRoot);
    repoint(button->pointerEnter, copyRoot);
  }
  for (auto* dropdown : copyRoot.getComponentsInChildren<platform::ui::Dropdown>(true))
    repoint(dropdown->onValueChanged, copyRoot);
  for (auto* slider : copyRoot.getComponentsInChildren<platform::ui::Slider>(true))
    repoint(slider->onValueChanged, copyRoot);
  for (auto* toggle : copyRoot.getComponentsInChildren<platform::ui::Toggle>(true))
    repoint(toggle->onValueChanged, copyRoot);
}

}  // namespace game

#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

namespace {

struct WalkState {
  bool underCanvas = false;
  int sortingOrder = 0;
  float alpha = 1.0f;
  bool blocksRaycasts = true;
};

// Tint of the control whose target this graphic is, looked for on its object and above.
Color tintOf(const Graphic& graphic) {
  for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
    for (const Selectable* s : t->gameObject().getComponents<Selectable>()) {
      if (s->enabled() && s->tintTarget() == &graphic) return s->tintColor();
    }
  }
  return Color(1.0f);
}

void walk(const GameObject& object, WalkState state, std::vector<UiDrawItem>& out) {
  if (!object.activeInHierarchy() || object.destroyRequested()) return;
  if (const Canvas* canvas = object.getComponent<Canvas>()) {
    if (!canvas->enabled()) return;
    if (!state.underCanvas || canvas->overrideSorting) state.sortingOrder = canvas->sortingOrder;
    state.underCanvas = true;
  }
  for (const CanvasGroup* group : object.getComponents<CanvasGroup>()) {
    if (!group->enabled()) continue;
    if (group->ignoreParentGroups) {
      state.alpha = 1.0f;
      state.blocksRaycasts = true;
    }
    state.alpha *= group->alpha;
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
  }
  if (state.underCanvas) {
    for (Graphic* graphic : object.getComponents<Graphic>()) {
      if (!graphic->enabled()) continue;
      UiDrawItem item;
      item.graphic = graphic;
      item.screenRect = graphic->screenRect();
      item.color = graphic->color * tintOf(*graphic);
      item.color.a *= state.alpha;
      item.sortingOrder = state.sortingOrder;
      item.raycastable = graphic->raycastTarget && state.blocksRaycasts;
      out.push_back(item);
    }
  }
  for (const Transform* child : object.transform().children())
    walk(child->gameObject(), state, out);
}

void layoutWalk(const GameObject& object) {
  if (!object.activeInHierarchy() || object.destroyRequested()) return;
  for (LayoutGroup* group : object.getComponents<LayoutGroup>()) {
    if (group->enabled()) group->layout();
  }
  for (const Transform* child : object.transform().children())
    layoutWalk(child->gameObject());
}

}  // namespace

std::vector<UiDrawItem> collectUiDrawList(const Scene& scene) {
  std::vector<UiDrawItem> out;
  for (const Transform* root : scene.rootTransforms())
    walk(root->gameObject(), {}, out);
  std::stable_sort(out.begin(), out.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
    return a.sortingOrder < b.sortingOrder;
  });
  return out;
}

GameObject* raycastUi(const std::vector<UiDrawItem>& drawList, Vec2 screen) {
  for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
    if (it->raycastable && it->screenRect.contains(screen)) return &it->graphic->gameObject();
  }
  return nullptr;
}

void updateLayout(const Scene& scene) {
  for (const Transform* root : scene.rootTransforms())
    layoutWalk(root->gameObject());
}

std::optional<Vec2> screenCenterOf(const Scene& scene, std::string_view nameOrPath) {
  const GameObject* object = scene.find(nameOrPath);
  if (!object) return std::nullopt;
  return placementOf(*object).screen().center();
}

GameObject& instantiateLocal(Scene& scene, const GameObject& original, Transform* parent) {
  GameObject& copy = scene.instantiate(original, parent);
  const Transform& from = original.transform();
  Transform& to = copy.transform();
  to.localPosition = from.localPosition;
  to.localRotation = from.localRotation;
  to.localScale = from.localScale;
  return copy;
}

}  // namespace platform::ui

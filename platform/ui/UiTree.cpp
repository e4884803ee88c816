#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiIndex.h"

namespace platform::ui {

namespace {

struct WalkState {
  bool underCanvas = false;
  int sortingOrder = 0;
  float alpha = 1.0f;
  bool blocksRaycasts = true;

  // Folds in the enabled canvas groups on `object`.
  void applyGroups(const GameObject& object) {
    for (const CanvasGroup* group : object.getComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      if (group->ignoreParentGroups) {
        alpha = 1.0f;
        blocksRaycasts = true;
      }
      alpha *= group->alpha;
      blocksRaycasts = blocksRaycasts && group->blocksRaycasts;
    }
  }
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
  state.applyGroups(object);
  if (state.underCanvas) {
    for (Graphic* graphic : object.getComponents<Graphic>()) {
      if (!graphic->enabled()) continue;
      UiDrawItem item;
      item.graphic = graphic;
      item.screenRect = graphic->screenRect();
      item.rotationDegrees = graphic->transform().eulerAngles().z;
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

// The scene's index when the walks may start from it. While a scene loads (and in a prefab
// library) components have not woken and so are not indexed yet: those scenes are walked whole.
const UiIndex* indexOf(const Scene& scene, bool& walkWhole) {
  walkWhole = scene.loading() || scene.isPrefabLibrary();
  return walkWhole ? nullptr : scene.findSystem<UiIndex>();
}

// Reached by a walk from the roots: active, and neither it nor an object above it is being
// destroyed.
bool reachable(const GameObject& object) {
  if (!object.activeInHierarchy()) return false;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (t->gameObject().destroyRequested()) return false;
  }
  return true;
}

// Puts objects in the order a walk from the roots visits them: roots in sibling order, parents
// before children. Each object's position is the list of sibling indices from its root down.
void sortInHierarchyOrder(const Scene& scene, std::vector<const GameObject*>& objects) {
  if (objects.size() < 2) return;
  struct Entry {
    const GameObject* object;
    const Transform* root;
    std::vector<int> path;  // root's index first, filled in below
  };
  std::vector<Entry> entries;
  entries.reserve(objects.size());
  for (const GameObject* object : objects) {
    Entry e{object, &object->transform(), {}};
    for (; e.root->parent(); e.root = e.root->parent())
      e.path.push_back(e.root->siblingIndex());
    e.path.push_back(0);
    std::reverse(e.path.begin(), e.path.end());
    entries.push_back(std::move(e));
  }
  // One pass over the roots (a battle has thousands) for all entries at once.
  std::vector<const Transform*> roots;
  for (const Entry& e : entries) {
    if (std::find(roots.begin(), roots.end(), e.root) == roots.end()) roots.push_back(e.root);
  }
  const auto& sceneRoots = scene.rootTransforms();
  for (size_t i = 0; i < sceneRoots.size(); ++i) {
    if (std::find(roots.begin(), roots.end(), sceneRoots[i]) == roots.end()) continue;
    for (Entry& e : entries) {
      if (e.root == sceneRoots[i]) e.path.front() = static_cast<int>(i);
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.path < b.path; });
  for (size_t i = 0; i < entries.size(); ++i)
    objects[i] = entries[i].object;
}

// The outermost objects holding a canvas, in hierarchy order: a walk from the roots draws
// nothing before reaching one of them.
std::vector<const GameObject*> canvasTrees(const Scene& scene, const UiIndex& index) {
  std::vector<const GameObject*> tops;
  for (const Canvas* canvas : index.canvases()) {
    const GameObject* top = nullptr;
    for (const Transform* t = &canvas->transform(); t; t = t->parent()) {
      if (t->gameObject().getComponent<Canvas>()) top = &t->gameObject();
    }
    if (top && reachable(*top) && std::find(tops.begin(), tops.end(), top) == tops.end())
      tops.push_back(top);
  }
  sortInHierarchyOrder(scene, tops);
  return tops;
}

// The canvas-group alpha and raycast blocking that objects above `object` hand down to it.
WalkState stateAbove(const GameObject& object) {
  std::vector<const GameObject*> above;
  for (const Transform* t = object.transform().parent(); t; t = t->parent())
    above.push_back(&t->gameObject());
  WalkState state;
  for (auto it = above.rbegin(); it != above.rend(); ++it)
    state.applyGroups(**it);
  return state;
}

}  // namespace

std::vector<UiDrawItem> collectUiDrawList(const Scene& scene) {
  std::vector<UiDrawItem> out;
  bool walkWhole = false;
  if (const UiIndex* index = indexOf(scene, walkWhole)) {
    for (const GameObject* top : canvasTrees(scene, *index))
      walk(*top, stateAbove(*top), out);
  } else if (walkWhole) {
    for (const Transform* root : scene.rootTransforms())
      walk(root->gameObject(), {}, out);
  }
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
  bool walkWhole = false;
  const UiIndex* index = indexOf(scene, walkWhole);
  if (walkWhole) {
    for (const Transform* root : scene.rootTransforms())
      layoutWalk(root->gameObject());
  }
  if (!index) return;
  std::vector<const GameObject*> objects;
  for (const LayoutGroup* group : index->layoutGroups()) {
    const GameObject* object = &group->gameObject();
    if (reachable(*object) && std::find(objects.begin(), objects.end(), object) == objects.end())
      objects.push_back(object);
  }
  sortInHierarchyOrder(scene, objects);
  // Checked again as each object's turn comes, as the walk from the roots would.
  for (const GameObject* object : objects) {
    if (!reachable(*object)) continue;
    for (LayoutGroup* group : object->getComponents<LayoutGroup>()) {
      if (group->enabled()) group->layout();
    }
  }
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

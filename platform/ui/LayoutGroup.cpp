#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiIndex.h"

namespace platform::ui {

void LayoutGroup::awake() {
  scene().system<UiIndex>().add(*this);
}

std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : transform().children()) {
    GameObject& object = child->gameObject();
    if (!object.activeSelf() || object.destroyRequested()) continue;
    const auto* element = object.getComponent<LayoutElement>();
    if (element && element->enabled() && element->ignoreLayout) continue;
    if (auto* rt = object.getComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

Vec2 LayoutGroup::ownSize() const {
  const RectTransform* rt = getComponent<RectTransform>();
  return rt ? rt->rect().size() : Vec2(0.0f);
}

float LayoutGroup::alignment(int axis) const {
  const int a = static_cast<int>(childAlignment);
  return static_cast<float>(axis == 0 ? a % 3 : a / 3) * 0.5f;
}

float LayoutGroup::startOffset(int axis, float requiredSpace) const {
  const float withPadding =
      requiredSpace + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const float surplus = ownSize()[axis] - withPadding;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * alignment(axis);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float position, float size) {
  // Anchors collapse onto the group's left or top edge; the size becomes the size delta.
  if (axis == 0) {
    child.anchorMin.x = child.anchorMax.x = 0.0f;
    child.sizeDelta.x = size;
    child.anchoredPosition.x = position + size * child.pivot.x;
  } else {
    child.anchorMin.y = child.anchorMax.y = 1.0f;
    child.sizeDelta.y = size;
    child.anchoredPosition.y = -position - size * (1.0f - child.pivot.y);
  }
}

}  // namespace platform::ui

#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform::ui {

Vec2 preferredSize(const RectTransform& child) {
  if (const Text* text = child.getComponent<Text>()) return text->preferredSize();
  return child.rect().size();
}

void HorizontalOrVerticalLayoutGroup::layout() {
  const std::vector<RectTransform*> children = layoutChildren();
  if (children.empty()) return;
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const bool controlAlong = vertical_ ? childControlHeight : childControlWidth;
  const bool controlAcross = vertical_ ? childControlWidth : childControlHeight;
  const bool expandAlong = vertical_ ? childForceExpandHeight : childForceExpandWidth;
  const bool expandAcross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
  const Vec2 size = ownSize();
  const float innerAcross =
      size[across] - static_cast<float>(across == 0 ? padding.horizontal() : padding.vertical());
  const float innerAlong =
      size[along] - static_cast<float>(along == 0 ? padding.horizontal() : padding.vertical());

  std::vector<float> lengths;
  float total = spacing * static_cast<float>(children.size() - 1);
  for (RectTransform* child : children) {
    const float length = controlAlong ? preferredSize(*child)[along] : child->rect().size()[along];
    lengths.push_back(length);
    total += length;
  }
  // Forced expansion shares the free length out as equal extra slots.
  const float extra = expandAlong && total < innerAlong
                          ? (innerAlong - total) / static_cast<float>(children.size())
                          : 0.0f;
  float position = extra > 0.0f ? startOffset(along, innerAlong) : startOffset(along, total);
  for (size_t i = 0; i < children.size(); ++i) {
    RectTransform& child = *children[i];
    const float slot = lengths[i] + extra;
    const float length = controlAlong ? slot : lengths[i];
    setChildAlongAxis(child, along, position + (slot - length) * alignment(along), length);
    position += slot + spacing;

    float width = child.rect().size()[across];
    if (controlAcross) width = expandAcross ? innerAcross : preferredSize(child)[across];
    const float offset = static_cast<float>(across == 0 ? padding.left : padding.top) +
                         (innerAcross - width) * alignment(across);
    setChildAlongAxis(child, across, offset, width);
  }
}

}  // namespace platform::ui

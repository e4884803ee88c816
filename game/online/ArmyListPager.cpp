#include "game/online/ArmyListPager.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"

namespace game {

namespace {

void show(const platform::Ref<platform::GameObject>& object, bool shown) {
  if (platform::GameObject* o = object.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

}  // namespace

int ArmyListPager::rowCount() const {
  const platform::ui::VerticalLayoutGroup* group = rows.get();
  return group ? static_cast<int>(group->transform().childCount()) : 0;
}

float ArmyListPager::rowStep() const {
  const platform::ui::VerticalLayoutGroup* group = rows.get();
  if (!group || group->transform().childCount() == 0) return 0.0f;
  const auto* row = group->transform()
                        .children()
                        .front()
                        ->gameObject()
                        .getComponent<platform::ui::RectTransform>();
  return row ? row->sizeDelta.y + group->spacing : 0.0f;
}

int ArmyListPager::visibleRows() const {
  const platform::ui::VerticalLayoutGroup* group = rows.get();
  const float step = rowStep();
  const auto* rect =
      group ? group->gameObject().getComponent<platform::ui::RectTransform>() : nullptr;
  if (!rect || step <= 0.0f) return 1;
  const float height = rect->rect().height() - group->padding.top - group->padding.bottom;
  return std::max(1, static_cast<int>(std::floor((height + group->spacing) / step)));
}

void ArmyListPager::pageUp() {
  first -= visibleRows();
}

void ArmyListPager::pageDown() {
  first += visibleRows();
}

void ArmyListPager::onScroll(const platform::ui::PointerEvent& event) {
  // A notch towards the player shows the rows further down.
  if (event.scrollDelta.y < 0.0f) ++first;
  if (event.scrollDelta.y > 0.0f) --first;
}

void ArmyListPager::onDrag(const platform::ui::PointerEvent& event) {
  const float step = rowStep() * platform::ui::placementOf(gameObject()).scale.y;
  if (step <= 0.0f) return;
  // Dragging up brings the lower rows in, a row per row height.
  dragged_ += event.delta.y;
  while (dragged_ >= step) {
    dragged_ -= step;
    ++first;
  }
  while (dragged_ <= -step) {
    dragged_ += step;
    --first;
  }
}

void ArmyListPager::lateUpdate() {
  const platform::ui::VerticalLayoutGroup* group = rows.get();
  if (!group) return;
  const int count = rowCount();
  const int visible = visibleRows();
  first = std::clamp(first, 0, std::max(0, count - visible));
  int index = 0;
  for (platform::Transform* child : group->transform().children()) {
    const bool inWindow = index >= first && index < first + visible;
    if (child->gameObject().activeSelf() != inWindow) child->gameObject().setActive(inWindow);
    ++index;
  }
  show(upButton, first > 0);
  show(downButton, first + visible < count);
  if (platform::ui::Text* text = positionText.get()) {
    text->text = count == 0 ? std::string()
                            : std::to_string(first + 1) + "-" +
                                  std::to_string(std::min(count, first + visible)) + " of " +
                                  std::to_string(count);
  }
  const platform::GameObject* loading = loadingNotice.get();
  show(emptyNotice, count == 0 && loading && !loading->activeSelf());
}

}  // namespace game

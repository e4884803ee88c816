#include "platform/ui/UiIndex.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"

namespace platform::ui {

namespace {

template <class T>
void forget(std::vector<T*>& list, const Component& component) {
  list.erase(std::remove(list.begin(), list.end(), &component), list.end());
}

}  // namespace

void UiIndex::componentDestroyed(Component& component) {
  if (dynamic_cast<const Canvas*>(&component)) forget(canvases_, component);
  if (dynamic_cast<const LayoutGroup*>(&component)) forget(layoutGroups_, component);
}

}  // namespace platform::ui

#pragma once
// How an object takes part in its parent's layout group. With ignoreLayout set the group passes it
// by: it keeps its own anchors and position, and the group's other children are laid out as if it
// were not there (a label that sits on a grid of cells without taking a cell).

#include "platform/core/Component.h"

namespace platform::ui {

/// Layout options of one child of a layout group.
class LayoutElement : public Behaviour {
 public:
  bool ignoreLayout = false;

  template <class V>
  void visit(V& v) {
    v("ignoreLayout", ignoreLayout);
  }
};

}  // namespace platform::ui

#pragma once
// Paints a unit's team parts in its side's colour, following its tag, so one template serves both
// sides and a converted unit changes colour with its tag.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class MeshRenderer;
}

namespace game {

/// Colours every MeshRenderer below the object whose label starts with "Team"; paints when it
/// wakes and whenever the object's tag changes.
class TeamPaint : public platform::Behaviour {
 public:
  platform::Color knightColor{0.16f, 0.38f, 0.95f, 1.0f};
  platform::Color enemyColor{0.86f, 0.16f, 0.12f, 1.0f};

  template <class V>
  void visit(V& v) {
    v("knightColor", knightColor);
    v("enemyColor", enemyColor);
  }

  /// Repaints now for the current tag.
  void repaint();
  /// True when `renderer` is one of the parts that take the side's colour.
  static bool isTeamPart(const platform::MeshRenderer& renderer);

 protected:
  void awake() override { repaint(); }
  void onTagChanged() override { repaint(); }
};

}  // namespace game

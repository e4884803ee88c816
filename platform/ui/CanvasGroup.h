#pragma once
// Fades and locks a whole UI subtree: its alpha multiplies every graphic below it, and it can make
// the subtree non-interactable or let the pointer pass through it.

#include "platform/core/Component.h"

namespace platform::ui {

/// Alpha, interactable and raycast blocking for a subtree.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Ignore the groups above this one.
  bool ignoreParentGroups = false;

  void setAlpha(float value) { alpha = value; }
  void setInteractable(bool value) { interactable = value; }
  void setBlocksRaycasts(bool value) { blocksRaycasts = value; }

  template <class V>
  void visit(V& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
  }
};

/// Product of the enabled groups' alphas on this object and above.
float groupAlpha(const GameObject& object);
/// No enabled group on this object or above forbids interaction.
bool groupsAllowInteraction(const GameObject& object);
/// No enabled group on this object or above lets the pointer through.
bool groupsBlockRaycasts(const GameObject& object);

}  // namespace platform::ui

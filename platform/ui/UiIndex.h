#pragma once
// The canvases and layout groups of one scene, so that the UI walks start from the few objects
// that hold them instead of visiting every object (a battle has tens of thousands of unit parts
// and a handful of UI objects). Components join when they wake and leave when they are freed; an
// active component of a scene that sends notifications has always woken.

#include <vector>

#include "platform/core/SceneSystem.h"

namespace platform {
class Scene;
}  // namespace platform

namespace platform::ui {

class Canvas;
class LayoutGroup;

/// Canvases and layout groups of a scene, in the order they woke.
class UiIndex : public SceneSystem {
 public:
  explicit UiIndex(Scene&) {}

  void add(Canvas& canvas) { canvases_.push_back(&canvas); }
  void add(LayoutGroup& group) { layoutGroups_.push_back(&group); }
  void componentDestroyed(Component& component) override;

  const std::vector<Canvas*>& canvases() const { return canvases_; }
  const std::vector<LayoutGroup*>& layoutGroups() const { return layoutGroups_; }

 private:
  std::vector<Canvas*> canvases_;
  std::vector<LayoutGroup*> layoutGroups_;
};

}  // namespace platform::ui

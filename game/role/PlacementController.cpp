#include "game/role/PlacementController.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace game {

bool PlacementController::gridViewShown() const {
  const platform::Animator* view = gridView();
  return view && view->getBool("show");
}

bool PlacementController::troopPanelHidden() const {
  const platform::Animator* panel = troopPanel();
  return panel && (panel->getBool("hide panel") || !panel->gameObject().activeInHierarchy());
}

PlacementController* PlacementController::of(const platform::Scene& scene) {
  for (PlacementController* controller : scene.findObjectsOfType<PlacementController>()) {
    if (!controller->gameObject().destroyRequested()) return controller;
  }
  return nullptr;
}

PlacementController* PlacementController::of(const platform::Scene& scene, PlacementKind kind) {
  for (PlacementController* controller : scene.findObjectsOfType<PlacementController>()) {
    if (!controller->gameObject().destroyRequested() && controller->kind() == kind)
      return controller;
  }
  return nullptr;
}

}  // namespace game

#include "game/placement/PlacementRules.h"

#include <limits>

#include "game/battle/Unit.h"
#include "game/placement/CameraRay.h"
#include "game/placement/GridBuilder.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/EventSystem.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

GameObject* PlacementRules::unitsInRange(platform::Scene& scene, const Vec3& position,
                                         float checkRange, const GameObject* ignore) {
  for (Unit* unit : scene.findObjectsOfType<Unit>()) {
    GameObject& object = unit->gameObject();
    if (&object == ignore || object.destroyRequested()) continue;
    if (glm::distance(object.transform().position(), position) < checkRange) return &object;
  }
  return nullptr;
}

bool PlacementRules::pointerOverUi(platform::Scene& scene) {
  const auto* events = scene.findSystem<platform::ui::EventSystem>();
  return events && events->isPointerOverUI();
}

float PlacementRules::cameraDistance(platform::Scene& scene, const Vec3& position) {
  const platform::Camera* camera = platform::Camera::main(scene);
  if (!camera) return std::numeric_limits<float>::infinity();
  return glm::distance(camera->transform().position(), position);
}

bool PlacementRules::canPlace(const PlacementContext& context, const Vec3& position,
                              bool placingGridCell) {
  const LevelData& data = context.levelData;
  if (unitsInRange(context.scene, position, data.checkRange, context.demo)) return false;
  if (context.coins < context.cost) return false;
  if (!GridBuilder::withinGrid(data.grid, context.grid, position)) return false;
  if (placingGridCell) return true;
  if (pointerOverUi(context.scene)) return false;
  return cameraDistance(context.scene, position) <= static_cast<float>(data.placeRange);
}

bool PlacementRules::tileValid(const PlacementContext& context, const Vec3& position) {
  const LevelData& data = context.levelData;
  return !(position.x < 0.0f ||
           unitsInRange(context.scene, position, data.checkRange, context.demo) ||
           context.coins < context.cost ||
           cameraDistance(context.scene, position) > static_cast<float>(data.placeRange) ||
           !GridBuilder::withinGrid(data.grid, context.grid, position));
}

std::optional<Vec3> PlacementRules::pointedGround(platform::Scene& scene,
                                                  const LevelData& levelData) {
  const platform::Camera* camera = platform::Camera::main(scene);
  if (!camera) return std::nullopt;
  const platform::Input& input = platform::Input::instance();
  const CameraRay ray =
      CameraRay::throughScreenPoint(*camera, input.mousePosition(), input.screenSize());
  const auto hit = platform::Physics::raycast(scene, ray.origin, ray.direction);
  if (!hit || !hit->collider || pointerOverUi(scene) || !hit->object ||
      !hit->object->compareTag(kBattleGround))
    return std::nullopt;
  if (input.getKey(levelData.snappingKey) || levelData.grid) return snapToCellCentre(hit->point);
  return hit->point;
}

}  // namespace game

/*
 * Forwards scene-level physics calls to the scene's PhysicsSystem. The setters and the gravity
 * getter reach it through Scene::system, while the ray cast, the layer query and the transform
 * sync use findSystem and settle for a default when it returns null: no hit, "collides", or
 * nothing done. Layer numbers are checked before that, so a bad one is logged by the setters or
 * answered with false by the query.
 */
#include "platform/physics/Physics.h"

#include <spdlog/spdlog.h>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"

namespace platform {
namespace {

bool validLayer(int layer) {
  return layer >= 0 && layer < 32;
}

}  // namespace

std::optional<RaycastHit> Physics::raycast(Scene& scene, const Vec3& origin, const Vec3& direction,
                                           float maxDistance, uint32_t layerMask) {
  PhysicsSystem* system = scene.findSystem<PhysicsSystem>();
  if (!system) return std::nullopt;
  return system->raycast(origin, direction, maxDistance, layerMask);
}

void Physics::setLayersCollide(Scene& scene, int a, int b, bool collide) {
  if (!validLayer(a) || !validLayer(b)) {
    spdlog::error("Physics::setLayersCollide: layers {} and {} must be in 0..31", a, b);
    return;
  }
  // The range check has to come first: cast to uint32_t, a layer of -1 would become 4294967295.
  scene.system<PhysicsSystem>().world().setLayersCollide(uint32_t(a), uint32_t(b), collide);
}

bool Physics::layersCollide(Scene& scene, int a, int b) {
  if (!validLayer(a) || !validLayer(b)) return false;
  const PhysicsSystem* system = scene.findSystem<PhysicsSystem>();
  // Without a system no pair can have been switched off yet, so the matrix's default, true, is the
  // answer.
  return !system || system->world().layersCollide(uint32_t(a), uint32_t(b));
}

void Physics::setCrowdLayer(Scene& scene, int layer, bool crowd) {
  if (!validLayer(layer)) {
    spdlog::error("Physics::setCrowdLayer: layer {} must be in 0..31", layer);
    return;
  }
  scene.system<PhysicsSystem>().setCrowdLayer(layer, crowd);
}

void Physics::setGravity(Scene& scene, const Vec3& gravity) {
  scene.system<PhysicsSystem>().world().setGravity(gravity);
}

Vec3 Physics::gravity(Scene& scene) {
  return scene.system<PhysicsSystem>().world().gravity();
}

void Physics::syncTransforms(Scene& scene) {
  if (PhysicsSystem* system = scene.findSystem<PhysicsSystem>()) system->syncTransforms();
}

}  // namespace platform

#include "platform/physics/TerrainCollider.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/GameObject.h"
#include "platform/core/Terrain.h"
#include "platform/physics/BodyDef.h"

namespace platform {

bool TerrainCollider::describe(BodyDef& def, const Vec3& /*lossyScale*/) const {
  const Terrain* terrain = getComponent<Terrain>();
  if (!terrain) {
    spdlog::warn("TerrainCollider on \"{}\": the object has no Terrain; add one first",
                 gameObject().name);
    return false;
  }
  const int count = std::max(terrain->resolution, 2);
  const Vec2 spacing = terrain->spacing();
  HeightFieldShape field;
  field.countX = count;
  field.countZ = count;
  field.cellSize = spacing.x;
  field.cellSizeZ = spacing.y;
  field.heights = terrain->samples();
  def.shape = std::move(field);
  // The body sits on the object's position; the grid starts at the terrain's (−x, −z) corner.
  def.center = Vec3(-0.5f * terrain->size.x, 0.0f, -0.5f * terrain->size.y);
  return true;
}

}  // namespace platform

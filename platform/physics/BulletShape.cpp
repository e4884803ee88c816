/*
 * Checks a shape description and builds the matching Bullet collision shape from it. The entry
 * point picks a builder by the variant's current alternative; each builder validates first and
 * allocates only afterwards, so bad input yields a null pointer and a message in `error`, which is
 * left untouched on success. The result also owns the data that its Bullet shape merely points to,
 * so the two must live equally long.
 */
#include "platform/physics/BulletShape.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace platform {
namespace {

// Bullet's default collision margin; thin boxes get a smaller one so their size stays exact.
constexpr float kBoxMargin = 0.04f;

// Zero, negative numbers, NaN and infinity all fail.
bool positiveFinite(float value) {
  return std::isfinite(value) && value > 0.0f;
}

std::unique_ptr<BulletShape> makeBox(const BoxShape& box, std::string& error) {
  const glm::vec3& he = box.halfExtents;
  if (!positiveFinite(he.x) || !positiveFinite(he.y) || !positiveFinite(he.z)) {
    error = "box half extents must be positive and finite";
    return nullptr;
  }
  auto built = std::make_unique<BulletShape>();
  auto shape = std::make_unique<btBoxShape>(btVector3(he.x, he.y, he.z));
  // The margin is capped at half the thinnest half extent: 0.05 gives a margin of 0.025, while
  // 0.08 and above get the full 0.04.
  shape->setMargin(std::min(kBoxMargin, 0.5f * std::min({he.x, he.y, he.z})));
  built->shape = std::move(shape);
  return built;
}

std::unique_ptr<BulletShape> makeSphere(const SphereShape& sphere, std::string& error) {
  if (!positiveFinite(sphere.radius)) {
    error = "sphere radius must be positive and finite";
    return nullptr;
  }
  auto built = std::make_unique<BulletShape>();
  built->shape = std::make_unique<btSphereShape>(sphere.radius);
  return built;
}

std::unique_ptr<BulletShape> makeCapsule(const CapsuleShape& capsule, std::string& error) {
  if (!positiveFinite(capsule.radius) || !std::isfinite(capsule.height) || capsule.height < 0.0f) {
    error = "capsule radius must be positive and height non-negative, both finite";
    return nullptr;
  }
  auto built = std::make_unique<BulletShape>();
  // Bullet's capsule height is the cylinder between the caps; ours is tip to tip.
  const float cylinder = capsule.height - 2.0f * capsule.radius;
  // Height 2 with radius 0.5 leaves a cylinder of 1. At height 1 or less nothing remains between
  // the caps, so a sphere of the same radius is used, even if it is taller than the height asked
  // for.
  if (cylinder > 0.0f) {
    built->shape = std::make_unique<btCapsuleShape>(capsule.radius, cylinder);
  } else {
    built->shape = std::make_unique<btSphereShape>(capsule.radius);
  }
  return built;
}

std::unique_ptr<BulletShape> makeHeightField(const HeightFieldShape& field, std::string& error) {
  // A Z cell size of 0 means square cells.
  const float cellZ = field.cellSizeZ == 0.0f ? field.cellSize : field.cellSizeZ;
  if (field.countX < 2 || field.countZ < 2 || !positiveFinite(field.cellSize) ||
      !positiveFinite(cellZ)) {
    error = "height field needs at least 2 x 2 vertices and positive cell sizes";
    return nullptr;
  }
  // Both counts are widened before multiplying, so the product is not computed in a narrower type.
  if (field.heights.size() != size_t(field.countX) * size_t(field.countZ)) {
    error = "height field needs countX * countZ heights";
    return nullptr;
  }
  // A NaN would also upset the minimum and maximum search below, which relies on ordered values.
  if (!std::all_of(field.heights.begin(), field.heights.end(),
                   [](float h) { return std::isfinite(h); })) {
    error = "height field heights must be finite";
    return nullptr;
  }
  auto built = std::make_unique<BulletShape>();
  // Bullet keeps a pointer to the heights instead of copying them, so the shape must be given this
  // copy, not the caller's vector.
  built->heights = field.heights;
  const auto [low, high] = std::minmax_element(built->heights.begin(), built->heights.end());
  const float minHeight = *low;
  const float maxHeight = *high;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(
      field.countX, field.countZ, built->heights.data(), minHeight, maxHeight, /*upAxis=*/1,
      /*flipQuadEdges=*/false);
  shape->setLocalScaling(btVector3(field.cellSize, 1.0f, cellZ));
  // Ray casts walk the grid instead of testing every triangle under the ray's bounds.
  shape->buildAccelerator();
  // Bullet centres a height field on the middle of its bounds; this is that middle measured from
  // vertex (0, 0) at height 0. With 5 x 5 vertices, cells of 2 and heights from 0 to 10 it is (4,
  // 5, 4).
  built->origin = btVector3(0.5f * float(field.countX - 1) * field.cellSize,
                            0.5f * (minHeight + maxHeight), 0.5f * float(field.countZ - 1) * cellZ);
  built->shape = std::move(shape);
  built->concave = true;
  return built;
}

std::unique_ptr<BulletShape> makeMesh(const MeshShape& mesh, std::string& error) {
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
    error = "mesh needs three indices per triangle and at least one triangle";
    return nullptr;
  }
  // The vertex lookup below is unchecked, so every index is tested first; an empty vertex list
  // fails here too.
  for (uint32_t index : mesh.indices) {
    if (index >= mesh.vertices.size()) {
      error = "mesh index out of range";
      return nullptr;
    }
  }
  for (const glm::vec3& v : mesh.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      error = "mesh vertices must be finite";
      return nullptr;
    }
  }
  auto built = std::make_unique<BulletShape>();
  // The triangle shape refers to this mesh without owning it, so both are kept in the result.
  built->mesh = std::make_unique<btTriangleMesh>();
  auto vertex = [&](uint32_t index) {
    const glm::vec3& v = mesh.vertices[index];
    return btVector3(v.x, v.y, v.z);
  };
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    built->mesh->addTriangle(vertex(mesh.indices[i]), vertex(mesh.indices[i + 1]),
                             vertex(mesh.indices[i + 2]));
  }
  built->shape = std::make_unique<btBvhTriangleMeshShape>(built->mesh.get(),
                                                          /*useQuantizedAabbCompression=*/true);
  built->concave = true;
  return built;
}

}  // namespace

std::unique_ptr<BulletShape> makeBulletShape(const Shape& shape, std::string& error) {
  return std::visit(
      [&](const auto& s) -> std::unique_ptr<BulletShape> {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, BoxShape>) {
          return makeBox(s, error);
        } else if constexpr (std::is_same_v<T, SphereShape>) {
          return makeSphere(s, error);
        } else if constexpr (std::is_same_v<T, CapsuleShape>) {
          return makeCapsule(s, error);
        } else if constexpr (std::is_same_v<T, HeightFieldShape>) {
          return makeHeightField(s, error);
        } else {
          // The remaining alternative is the mesh; a new shape type needs its own branch above.
          return makeMesh(s, error);
        }
      },
      shape);
}

}  // namespace platform

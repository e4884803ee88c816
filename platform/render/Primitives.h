#pragma once
// Built-in meshes with normals and uvs. Sizes follow the usual editor primitives: a unit cube, a
// sphere of diameter 1, a capsule and a cylinder of radius 0.5 and height 2 along y, a 10 × 10
// plane facing +y and a 1 × 1 quad facing -z (towards a camera that looks along +z).

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/MeshData.h"

namespace platform {

/// The built-in primitive shapes.
enum class Primitive { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

/// Every primitive, for loops over them.
inline constexpr Primitive kAllPrimitives[] = {Primitive::Cube,    Primitive::Sphere,
                                               Primitive::Capsule, Primitive::Cylinder,
                                               Primitive::Plane,   Primitive::Quad};

/// The primitive with its default size and tessellation.
MeshData makePrimitive(Primitive primitive);

/// Box centred on the origin, `size` world units along each axis; flat normals per face.
MeshData makeCube(glm::vec3 size = glm::vec3(1.0f));
/// Sphere centred on the origin.
MeshData makeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
/// Capsule along y: total `height` world units including the two half-sphere caps.
MeshData makeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 12);
/// Closed cylinder along y, `height` world units tall.
MeshData makeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Flat plane in xz facing +y, `size` world units per side, `subdivisions` quads per side.
MeshData makePlane(float size = 10.0f, int subdivisions = 10);
/// 1 × 1 quad in xy facing -z.
MeshData makeQuad();

/// A grid of heights: `columns` × `rows` samples, row-major, rows along +z, columns along +x.
struct HeightField {
  int columns = 0;
  int rows = 0;
  float cellSize = 1.0f;       ///< world units between neighbouring samples
  glm::vec3 origin{0.0f};      ///< world position of sample (0, 0) at height 0
  std::vector<float> heights;  ///< world units, columns * rows values

  /// Height at a sample, clamped to the grid.
  float at(int column, int row) const;
};

/// Terrain surface through the samples of the height field, normals from neighbouring heights.
MeshData makeTerrain(const HeightField& field);

}  // namespace platform

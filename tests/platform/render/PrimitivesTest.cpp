/*
 * Checks the generated meshes: the sizes, normals and winding of the primitives, terrain built
 * from a height field, and meshes made from raw arrays. One table drives the shape test, which
 * measures each mesh and then walks its triangles. Validity is asserted before indices are
 * followed, because a bad index would read outside the vertex array.
 */
#include "platform/render/Primitives.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct ShapeCase {
  Primitive primitive;
  const char* name;
  glm::vec3 extent;  // size of the bounding box, world units
  bool closed;       // every face looks away from the centre
};

// Sizes of the usual editor primitives.
const ShapeCase kShapes[] = {
    // primitive           name        extent              closed
    {Primitive::Cube, "cube", {1, 1, 1}, true},
    {Primitive::Sphere, "sphere", {1, 1, 1}, true},
    {Primitive::Capsule, "capsule", {1, 2, 1}, true},
    {Primitive::Cylinder, "cylinder", {1, 2, 1}, true},
    {Primitive::Plane, "plane", {10, 0, 10}, false},
    {Primitive::Quad, "quad", {1, 1, 0}, false},
};

// The limits start inverted, so the first vertex replaces both. Coordinates have to stay within
// 1e9 for that to hold.
glm::vec3 extentOf(const MeshData& mesh) {
  glm::vec3 low(1e9f);
  glm::vec3 high(-1e9f);
  for (const Vertex& v : mesh.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  return high - low;
}

TEST(Primitives, EveryShapeHasItsSizeUnitNormalsAndFacesThatLookOutward) {
  for (const ShapeCase& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const MeshData mesh = makePrimitive(shape.primitive);
    ASSERT_TRUE(mesh.valid());
    ASSERT_GT(mesh.triangleCount(), 0u);
    const glm::vec3 extent = extentOf(mesh);
    EXPECT_NEAR(extent.x, shape.extent.x, 1e-4f);
    EXPECT_NEAR(extent.y, shape.extent.y, 1e-4f);
    EXPECT_NEAR(extent.z, shape.extent.z, 1e-4f);
    for (const Vertex& v : mesh.vertices)
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);

    // The renderer culls by winding: each triangle must face where its normals point.
    const glm::vec3 center = mesh.bounds().center;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const Vertex& a = mesh.vertices[mesh.indices[i]];
      const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
      const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
      // The cross product points to the side from which a, b, c run counter-clockwise. Its length
      // is twice the area, so a triangle with no area gives 0 and fails the strict comparison too.
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
      if (shape.closed) {
        // Normals and winding could both be inside out and still agree, so closed shapes are also
        // measured against the direction from the centre to the triangle's middle.
        const glm::vec3 mid = (a.position + b.position + c.position) / 3.0f;
        ASSERT_GT(glm::dot(face, mid - center), 0.0f) << "triangle " << i / 3;
      }
    }
  }
}

TEST(Primitives, QuadFacesACameraLookingAlongPlusZAndPlaneFacesUp) {
  for (const Vertex& v : makeQuad().vertices)
    EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
  for (const Vertex& v : makePlane().vertices)
    EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

TEST(Primitives, TerrainFollowsItsHeightsAndItsNormalsLeanDownhill) {
  // A ramp rising along +x: height = 0.5 × x.
  HeightField field;
  field.columns = 5;
  field.rows = 4;
  field.cellSize = 2.0f;
  field.origin = {-4.0f, 0.0f, 0.0f};
  // Heights are stored row by row with the column changing fastest. Each column adds 0.5 × 2 = 1
  // unit of height.
  for (int r = 0; r < field.rows; ++r) {
    for (int c = 0; c < field.columns; ++c)
      field.heights.push_back(0.5f * (field.cellSize * c));
  }
  const MeshData mesh = makeTerrain(field);
  ASSERT_TRUE(mesh.valid());
  EXPECT_EQ(mesh.vertices.size(), 20u);
  // 5 × 4 samples enclose 4 × 3 cells of two triangles each.
  EXPECT_EQ(mesh.triangleCount(), 4u * 3u * 2u);
  // A surface that climbs 0.5 per unit of x has the normal (-0.5, 1, 0) before scaling. Border
  // vertices are held to it as well.
  const glm::vec3 expectedNormal = glm::normalize(glm::vec3(-0.5f, 1.0f, 0.0f));
  for (const Vertex& v : mesh.vertices) {
    // x starts at -4, where the height is 0, and ends at 4, where it is 4.
    EXPECT_NEAR(v.position.y, 0.5f * (v.position.x - field.origin.x), 1e-5f);
    EXPECT_NEAR(glm::dot(v.normal, expectedNormal), 1.0f, 1e-5f);
  }
}

TEST(Primitives, TerrainWithTooFewSamplesIsEmpty) {
  HeightField field;
  field.columns = 3;
  field.rows = 3;
  field.heights = {0, 0, 0};  // a row short of 3 × 3
  EXPECT_TRUE(makeTerrain(field).vertices.empty());
}

TEST(MeshData, ArraysWithoutNormalsGetFaceNormals) {
  const glm::vec3 positions[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  const std::uint32_t indices[] = {0, 1, 2};
  const MeshData mesh = MeshData::fromArrays(positions, indices);
  ASSERT_TRUE(mesh.valid());
  // cross((0,0,1), (1,0,0)) = +y
  for (const Vertex& v : mesh.vertices)
    EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

TEST(MeshData, IndexPastTheVerticesIsInvalid) {
  const glm::vec3 positions[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
  const std::uint32_t indices[] = {0, 1, 3};
  EXPECT_FALSE(MeshData::fromArrays(positions, indices).valid());
}

}  // namespace
}  // namespace platform

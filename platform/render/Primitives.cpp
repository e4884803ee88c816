/*
 * Generates the built-in meshes: round shapes from a lathe, the cube and quad from single faces,
 * and planes and terrain from a height grid. Generators append vertices with their normals first,
 * then add triangles by index. All triangles pass through one helper that picks the winding from
 * the vertex normals, so a correct normal is what makes a face point the right way. Sphere,
 * capsule and cylinder sides share the lathe and differ in the rings they feed it; the plane is a
 * terrain with zero heights.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::uint32_t addVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.vertices.push_back({position, normal, uv});
  return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// Adds the triangle so that it faces along the normals of its vertices, whatever order the caller
// walked the grid in; degenerate triangles (at the poles) are dropped.
void addFacingTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::vec3 pa = mesh.vertices[a].position;
  const glm::vec3 face = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
  // The squared length of the cross product is compared, which avoids a square root. A small
  // threshold, not zero, also catches pole triangles whose corners differ just by rounding.
  if (glm::dot(face, face) < 1e-14f) return;
  const glm::vec3 hint =
      mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
  // A face that points against the summed normals gets b and c swapped, which reverses its cross
  // product.
  if (glm::dot(face, hint) >= 0.0f) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  } else {
    mesh.indices.insert(mesh.indices.end(), {a, c, b});
  }
}

// Two triangles over a grid cell whose corners are given in walking order.
void addFacingQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                   std::uint32_t d) {
  // The cell is split along the a-c diagonal, so the corners must go around the cell; crossing
  // order would make the triangles overlap.
  addFacingTriangle(mesh, a, b, c);
  addFacingTriangle(mesh, a, c, d);
}

// Unit direction for polar angle theta from +y and azimuth phi from +z towards +x.
glm::vec3 sphereDirection(float theta, float phi) {
  return {std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
}

// Rings of a lathe around y: each ring is (polar angle of its normal, y offset, v coordinate).
struct Ring {
  float theta;
  float yOffset;
  float v;
};

// Rings must come in order along the axis, because neighbouring entries are joined by a band of
// quads. Two rings with the same angle but different offsets make a straight wall. With `segments`
// quads around, a ring holds segments + 1 vertices: the last lies where the first does but has u =
// 1, so the texture doesn't run backwards over the final quad.
void addLathe(MeshData& mesh, const std::vector<Ring>& rings, float radius, int segments) {
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  const int columns = segments + 1;  // the seam column is duplicated for its own u
  for (const Ring& ring : rings) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 normal = sphereDirection(ring.theta, u * 2.0f * kPi);
      addVertex(mesh, normal * radius + glm::vec3(0.0f, ring.yOffset, 0.0f), normal, {u, ring.v});
    }
  }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      // Indices start at `first` because the mesh may already hold vertices. With 4 segments (5
      // columns), r = 1 and s = 2 give a = first + 7, b = first + 8, c = first + 13 and d = first
      // + 12.
      const std::uint32_t a = first + static_cast<std::uint32_t>(r * columns + s);
      const std::uint32_t b = a + 1;
      const std::uint32_t c = b + static_cast<std::uint32_t>(columns);
      const std::uint32_t d = a + static_cast<std::uint32_t>(columns);
      addFacingQuad(mesh, a, b, c, d);
    }
  }
}

// Flat disc at height y facing `up` (+1) or down (-1).
void addDisc(MeshData& mesh, float radius, float y, float up, int segments) {
  const glm::vec3 normal(0.0f, up, 0.0f);
  // The disc has its own vertices even where its rim meets a wall, so it keeps a flat normal and
  // the edge stays sharp.
  const std::uint32_t center = addVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const glm::vec3 dir(std::sin(phi), 0.0f, std::cos(phi));
    addVertex(mesh, dir * radius + glm::vec3(0.0f, y, 0.0f), normal,
              {0.5f + 0.5f * dir.x, 0.5f + 0.5f * dir.z});
  }
  for (int s = 0; s < segments; ++s) {
    addFacingTriangle(mesh, center, first + static_cast<std::uint32_t>(s),
                      first + static_cast<std::uint32_t>(s + 1));
  }
}

}  // namespace

MeshData makePrimitive(Primitive primitive) {
  switch (primitive) {
    case Primitive::Cube:
      return makeCube();
    case Primitive::Sphere:
      return makeSphere();
    case Primitive::Capsule:
      return makeCapsule();
    case Primitive::Cylinder:
      return makeCylinder();
    case Primitive::Plane:
      return makePlane();
    case Primitive::Quad:
      return makeQuad();
  }
  // Reached only by a value outside the cases above; the result is an empty mesh.
  return {};
}

MeshData makeCube(glm::vec3 size) {
  MeshData mesh;
  const glm::vec3 half = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Face axes as seen from outside: right and up.
    const glm::vec3 up =
        std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y > 0 ? 1.0f : -1.0f) : glm::vec3(0, 1, 0);
    const glm::vec3 right = glm::cross(n, up);
    const glm::vec3 center = n * half;
    const glm::vec3 r = right * half;
    const glm::vec3 u = up * half;
    const std::uint32_t a = addVertex(mesh, center - r - u, n, {0, 0});
    const std::uint32_t b = addVertex(mesh, center + r - u, n, {1, 0});
    const std::uint32_t c = addVertex(mesh, center + r + u, n, {1, 1});
    const std::uint32_t d = addVertex(mesh, center - r + u, n, {0, 1});
    addFacingQuad(mesh, a, b, c, d);
  }
  return mesh;
}

MeshData makeSphere(float radius, int segments, int rings) {
  MeshData mesh;
  std::vector<Ring> lathe;
  // Runs from the top pole (angle 0, v = 1) to the bottom pole (angle pi, v = 0). A pole is a
  // whole ring of vertices in one spot, so the quads touching it lose one of their two triangles.
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    lathe.push_back({t * kPi, 0.0f, 1.0f - t});
  }
  addLathe(mesh, lathe, radius, segments);
  return mesh;
}

MeshData makeCapsule(float radius, float height, int segments, int rings) {
  MeshData mesh;
  // At least one step per cap, which also keeps the division by `half` below from being by zero.
  const int half = std::max(1, rings / 2);
  // Height includes both caps. With radius 0.5 and height 2 the cap centres sit at y = 0.5 and
  // -0.5; a height below the diameter gives 0, and the shape becomes a sphere.
  const float cap = std::max(0.0f, height * 0.5f - radius);
  const float total = std::max(height, 2.0f * radius);
  std::vector<Ring> lathe;
  // Top cap down to the equator, then the same equator lowered: the band between is the side.
  for (int side = 0; side < 2; ++side) {
    const float offset = side == 0 ? cap : -cap;
    for (int r = 0; r <= half; ++r) {
      // The first pass covers angles 0 to pi/2 and the second pi/2 to pi, as side * half shifts it
      // by a full cap.
      const float theta =
          0.5f * kPi * (static_cast<float>(side * half + r) / static_cast<float>(half));
      const float y = std::cos(theta) * radius + offset;
      // v follows the real height, not the angle, so the texture isn't squeezed on the side. For
      // radius 0.5 and height 2, the top (y = 1) gets v = 1, the upper equator (y = 0.5) 0.75 and
      // the lower one 0.25.
      lathe.push_back({theta, offset, 0.5f + y / total});
    }
  }
  addLathe(mesh, lathe, radius, segments);
  return mesh;
}

MeshData makeCylinder(float radius, float height, int segments) {
  MeshData mesh;
  const float h = height * 0.5f;
  // Both rings use the angle pi/2, so the wall normals are horizontal and the offsets alone set
  // the height.
  addLathe(mesh, {{0.5f * kPi, h, 1.0f}, {0.5f * kPi, -h, 0.0f}}, radius, segments);
  addDisc(mesh, radius, h, 1.0f, segments);
  addDisc(mesh, radius, -h, -1.0f, segments);
  return mesh;
}

MeshData makePlane(float size, int subdivisions) {
  HeightField field;
  field.columns = subdivisions + 1;
  field.rows = subdivisions + 1;
  // Size 10 with 5 subdivisions gives cells of 2 and a 6 × 6 vertex grid, centred on the origin by
  // the offset below.
  field.cellSize = size / static_cast<float>(subdivisions);
  field.origin = {-size * 0.5f, 0.0f, -size * 0.5f};
  field.heights.assign(static_cast<std::size_t>(field.columns) * field.rows, 0.0f);
  return makeTerrain(field);
}

MeshData makeQuad() {
  MeshData mesh;
  const glm::vec3 n(0, 0, -1);
  const std::uint32_t a = addVertex(mesh, {-0.5f, -0.5f, 0}, n, {0, 0});
  const std::uint32_t b = addVertex(mesh, {0.5f, -0.5f, 0}, n, {1, 0});
  const std::uint32_t c = addVertex(mesh, {0.5f, 0.5f, 0}, n, {1, 1});
  const std::uint32_t d = addVertex(mesh, {-0.5f, 0.5f, 0}, n, {0, 1});
  addFacingQuad(mesh, a, b, c, d);
  return mesh;
}

float HeightField::at(int column, int row) const {
  // Clamping lets the slope code ask for neighbours one step outside the grid and get the border
  // height. It needs at least one column and one row.
  column = std::clamp(column, 0, columns - 1);
  row = std::clamp(row, 0, rows - 1);
  return heights[static_cast<std::size_t>(row) * columns + column];
}

MeshData makeTerrain(const HeightField& field) {
  MeshData mesh;
  // Two samples per axis are the least that form a cell; they also keep the slope and span
  // divisors from having a zero cell count.
  if (field.columns < 2 || field.rows < 2 ||
      field.heights.size() < static_cast<std::size_t>(field.columns) * field.rows) {
    return mesh;
  }
  mesh.vertices.reserve(static_cast<std::size_t>(field.columns) * field.rows);
  const float spanX = field.cellSize * static_cast<float>(field.columns - 1);
  const float spanZ = field.cellSize * static_cast<float>(field.rows - 1);
  for (int r = 0; r < field.rows; ++r) {
    for (int c = 0; c < field.columns; ++c) {
      // Central differences: the slope along x and z gives the normal (-dh/dx, 1, -dh/dz).
      const float dx = (field.at(c + 1, r) - field.at(c - 1, r)) /
                       (field.cellSize * static_cast<float>(std::min(c + 1, field.columns - 1) -
                                                            std::max(c - 1, 0)));
      // The divisor counts the cells really spanned after clamping: 2 inside the grid, 1 on a
      // border. With 5 rows, row 0 uses min(1, 4) - max(-1, 0) = 1.
      const float dz = (field.at(c, r + 1) - field.at(c, r - 1)) /
                       (field.cellSize *
                        static_cast<float>(std::min(r + 1, field.rows - 1) - std::max(r - 1, 0)));
      const glm::vec3 position =
          field.origin + glm::vec3(static_cast<float>(c) * field.cellSize, field.at(c, r),
                                   static_cast<float>(r) * field.cellSize);
      // The normal's y part is positive before normalising, so terrain triangles are wound to face
      // upwards.
      addVertex(mesh, position, glm::normalize(glm::vec3(-dx, 1.0f, -dz)),
                {(position.x - field.origin.x) / spanX, (position.z - field.origin.z) / spanZ});
    }
  }
  mesh.indices.reserve(static_cast<std::size_t>(field.columns - 1) * (field.rows - 1) * 6);
  for (int r = 0; r + 1 < field.rows; ++r) {
    for (int c = 0; c + 1 < field.columns; ++c) {
      // Vertices are stored row by row: with 5 columns, the cell at r = 1, c = 2 has a = 7, b = 8,
      // d = 12 and the opposite corner 13.
      const auto a = static_cast<std::uint32_t>(r * field.columns + c);
      const auto b = a + 1;
      const auto d = a + static_cast<std::uint32_t>(field.columns);
      addFacingQuad(mesh, a, b, d + 1, d);
    }
  }
  return mesh;
}

}  // namespace platform

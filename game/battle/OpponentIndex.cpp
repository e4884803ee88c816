#include "game/battle/OpponentIndex.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game {

using platform::GameObject;
using platform::Vec3;

namespace {
// Cell coordinate along one axis, as a double so that no coordinate overflows an int.
double cellCoordinate(float coordinate, float origin, float cellSize) {
  return std::floor((static_cast<double>(coordinate) - origin) / cellSize);
}
}  // namespace

GameObject* OpponentIndex::nearestByScan(platform::Scene& scene, const std::string& tag,
                                         const Vec3& from) {
  GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (GameObject* object : scene.findWithTag(tag)) {
    const float d = glm::distance(from, object->transform().position());
    if (d < bestDistance) {
      bestDistance = d;
      best = object;
    }
  }
  return best;
}

OpponentIndex::Grid& OpponentIndex::gridFor(const std::string& tag) {
  Grid& grid = grids_[tag];
  const uint64_t version = scene_.tagVersion(tag);
  if (grid.frame == platform::Time::frameCount && grid.version == version) return grid;
  grid.frame = platform::Time::frameCount;
  grid.version = version;
  const std::vector<GameObject*> objects = scene_.findWithTag(tag);
  grid.entries.clear();
  grid.entries.reserve(objects.size());
  float minX = std::numeric_limits<float>::max(), minZ = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxZ = maxX;
  for (size_t i = 0; i < objects.size(); ++i) {
    const Vec3 p = objects[i]->transform().position();
    // A position that is not finite is never the nearest (its distance does not compare less).
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    grid.entries.push_back({p, objects[i], static_cast<int>(i)});
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  if (grid.entries.empty()) {
    grid.width = grid.depth = 0;
    grid.cellStart.assign(1, 0);
    return grid;
  }
  // Cells grow until the units' extent fits in kMaxCells of them.
  const double extentX = static_cast<double>(maxX) - minX;
  const double extentZ = static_cast<double>(maxZ) - minZ;
  double cellSize = kCellSize;
  while ((std::floor(extentX / cellSize) + 1) * (std::floor(extentZ / cellSize) + 1) > kMaxCells)
    cellSize *= 2.0;
  grid.cellSize = static_cast<float>(cellSize);
  grid.originX = minX;
  grid.originZ = minZ;
  grid.width = static_cast<int>(std::floor(extentX / grid.cellSize)) + 1;
  grid.depth = static_cast<int>(std::floor(extentZ / grid.cellSize)) + 1;
  auto cellIndex = [&](const Entry& e) {
    const int x =
        std::clamp(static_cast<int>(cellCoordinate(e.position.x, grid.originX, grid.cellSize)), 0,
                   grid.width - 1);
    const int z =
        std::clamp(static_cast<int>(cellCoordinate(e.position.z, grid.originZ, grid.cellSize)), 0,
                   grid.depth - 1);
    return z * grid.width + x;
  };
  // Counting sort by cell keeps the tag-query order within each cell.
  grid.cellStart.assign(static_cast<size_t>(grid.width * grid.depth) + 1, 0);
  for (const Entry& e : grid.entries)
    ++grid.cellStart[static_cast<size_t>(cellIndex(e)) + 1];
  for (size_t i = 1; i < grid.cellStart.size(); ++i)
    grid.cellStart[i] += grid.cellStart[i - 1];
  std::vector<Entry> sorted(grid.entries.size());
  std::vector<int> fill(grid.cellStart.begin(), grid.cellStart.end() - 1);
  for (const Entry& e : grid.entries)
    sorted[static_cast<size_t>(fill[static_cast<size_t>(cellIndex(e))]++)] = e;
  grid.entries.swap(sorted);
  return grid;
}

GameObject* OpponentIndex::nearest(const std::string& tag, const Vec3& from) {
  if (!timeQueries) return search(tag, from);
  const auto start = std::chrono::steady_clock::now();
  GameObject* found = search(tag, from);
  querySeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return found;
}

GameObject* OpponentIndex::search(const std::string& tag, const Vec3& from) {
  Grid& grid = gridFor(tag);
  if (grid.entries.empty()) return nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  int bestOrder = std::numeric_limits<int>::max();
  GameObject* best = nullptr;
  auto consider = [&](const Entry& e) {
    const float d = glm::distance(from, e.position);
    if (d < bestDistance || (d == bestDistance && e.order < bestOrder)) {
      bestDistance = d;
      bestOrder = e.order;
      best = e.object;
    }
  };
  const double qx = cellCoordinate(from.x, grid.originX, grid.cellSize);
  const double qz = cellCoordinate(from.z, grid.originZ, grid.cellSize);
  // From a point far outside the grid (or not finite) every unit is about as far: check them all.
  constexpr double kFarCells = 1 << 20;
  if (!(std::abs(qx) < kFarCells && std::abs(qz) < kFarCells)) {
    for (const Entry& e : grid.entries)
      consider(e);
    return best;
  }
  const int cx = static_cast<int>(qx);
  const int cz = static_cast<int>(qz);
  auto visitCell = [&](int x, int z) {
    const size_t cell = static_cast<size_t>(z * grid.width + x);
    for (int i = grid.cellStart[cell]; i < grid.cellStart[cell + 1]; ++i)
      consider(grid.entries[static_cast<size_t>(i)]);
  };
  // Rings around the query's cell, from the first that touches the grid to the last; each ring
  // visits only its cells inside the grid.
  const int firstRing = std::max({0, -cx, -cz, cx - (grid.width - 1), cz - (grid.depth - 1)});
  const int lastRing = std::max({cx, cz, grid.width - 1 - cx, grid.depth - 1 - cz, 0});
  for (int ring = firstRing; ring <= lastRing; ++ring) {
    // Every point of ring r is at least (r - 1) cells away horizontally; stop once that exceeds the
    // best distance (conservative, so ties further out are still seen).
    if (best && static_cast<float>(ring - 1) * grid.cellSize > bestDistance) break;
    const int x0 = std::max(cx - ring, 0), x1 = std::min(cx + ring, grid.width - 1);
    const int z0 = std::max(cz - ring + 1, 0), z1 = std::min(cz + ring - 1, grid.depth - 1);
    for (int z : {cz - ring, cz + ring}) {
      if (z < 0 || z >= grid.depth) continue;
      for (int x = x0; x <= x1; ++x)
        visitCell(x, z);
      if (ring == 0) break;
    }
    if (ring == 0) continue;
    for (int x : {cx - ring, cx + ring}) {
      if (x < 0 || x >= grid.width) continue;
      for (int z = z0; z <= z1; ++z)
        visitCell(x, z);
    }
  }
  return best;
}

}  // namespace game

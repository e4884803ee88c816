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
int cellOf(float coordinate) {
  return static_cast<int>(std::floor(coordinate / OpponentIndex::kCellSize));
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
  int minX = std::numeric_limits<int>::max(), minZ = minX;
  int maxX = std::numeric_limits<int>::min(), maxZ = maxX;
  for (size_t i = 0; i < objects.size(); ++i) {
    const Vec3 p = objects[i]->transform().position();
    grid.entries.push_back({p, objects[i], static_cast<int>(i)});
    minX = std::min(minX, cellOf(p.x));
    maxX = std::max(maxX, cellOf(p.x));
    minZ = std::min(minZ, cellOf(p.z));
    maxZ = std::max(maxZ, cellOf(p.z));
  }
  if (grid.entries.empty()) {
    grid.width = grid.depth = 0;
    grid.cellStart.assign(1, 0);
    return grid;
  }
  grid.minX = minX;
  grid.minZ = minZ;
  grid.width = maxX - minX + 1;
  grid.depth = maxZ - minZ + 1;
  auto cellIndex = [&](const Entry& e) {
    return (cellOf(e.position.z) - grid.minZ) * grid.width + (cellOf(e.position.x) - grid.minX);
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
  const int cx = cellOf(from.x) - grid.minX;
  const int cz = cellOf(from.z) - grid.minZ;
  float bestDistance = std::numeric_limits<float>::infinity();
  int bestOrder = std::numeric_limits<int>::max();
  GameObject* best = nullptr;
  auto visitCell = [&](int x, int z) {
    if (x < 0 || z < 0 || x >= grid.width || z >= grid.depth) return;
    const size_t cell = static_cast<size_t>(z * grid.width + x);
    for (int i = grid.cellStart[cell]; i < grid.cellStart[cell + 1]; ++i) {
      const Entry& e = grid.entries[static_cast<size_t>(i)];
      const float d = glm::distance(from, e.position);
      if (d < bestDistance || (d == bestDistance && e.order < bestOrder)) {
        bestDistance = d;
        bestOrder = e.order;
        best = e.object;
      }
    }
  };
  const int maxRing = std::max({cx, cz, grid.width - 1 - cx, grid.depth - 1 - cz, 0});
  for (int ring = 0; ring <= maxRing; ++ring) {
    // Every point of ring r is at least (r - 1) cells away horizontally; stop once that exceeds the
    // best distance (conservative, so ties further out are still seen).
    if (best && static_cast<float>(ring - 1) * kCellSize > bestDistance) break;
    if (ring == 0) {
      visitCell(cx, cz);
      continue;
    }
    for (int x = cx - ring; x <= cx + ring; ++x) {
      visitCell(x, cz - ring);
      visitCell(x, cz + ring);
    }
    for (int z = cz - ring + 1; z <= cz + ring - 1; ++z) {
      visitCell(cx - ring, z);
      visitCell(cx + ring, z);
    }
  }
  return best;
}

}  // namespace game

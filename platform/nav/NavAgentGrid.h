#pragma once
// Uniform grid over the ground plane (x, z) for the crowd's neighbour queries. Rebuilt from scratch
// every update by a counting sort, so its cost is linear in the agent count and its order (and thus
// the neighbours found) depends only on the agent indices and positions.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

/// Agents bucketed by grid cell; entries of one cell are in ascending agent order.
class NavAgentGrid {
 public:
  /// One agent as stored in the grid.
  struct Entry {
    float x, y, z;
    float halfHeight;
    uint32_t agent;
  };

  /// Covers [minX, maxX] × [minZ, maxZ] with square cells of `cellSize`; points outside fall into
  /// the border cells.
  void reset(float minX, float minZ, float maxX, float maxZ, float cellSize);
  /// Empties the grid, keeping its layout.
  void beginBuild();
  /// Queues one agent (call in ascending agent order).
  void add(uint32_t agent, float x, float y, float z, float halfHeight);
  /// Sorts the queued agents into cells.
  void endBuild();

  /// Calls `visit(const Entry&)` for every agent in the cells overlapping the square of half size
  /// `range` around (x, z); the caller filters by exact distance.
  template <class Visit>
  void forEachNear(float x, float z, float range, Visit&& visit) const {
    const int x0 = cellX(x - range), x1 = cellX(x + range);
    const int z0 = cellZ(z - range), z1 = cellZ(z + range);
    for (int cz = z0; cz <= z1; ++cz) {
      const uint32_t* starts = &cellStart_[static_cast<size_t>(cz * width_)];
      for (uint32_t i = starts[x0]; i < starts[x1 + 1]; ++i)
        visit(sorted_[i]);
    }
  }

  /// The cell edge length (world units).
  float cellSize() const { return cellSize_; }

 private:
  int cellX(float x) const;
  int cellZ(float z) const;

  float minX_ = 0.0f, minZ_ = 0.0f, cellSize_ = 1.0f, invCell_ = 1.0f;
  int width_ = 1, height_ = 1;
  // cellStart_[c] .. cellStart_[c + 1] index sorted_ for cell c (row-major, x fastest); one extra
  // slot at the end so a row's range can run to the last cell.
  std::vector<uint32_t> cellStart_;
  std::vector<Entry> pending_;
  std::vector<uint32_t> pendingCell_;
  std::vector<Entry> sorted_;
};

}  // namespace platform

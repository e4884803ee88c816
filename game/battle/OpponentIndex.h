#pragma once
// Nearest active object of a tag, exactly as a walk over the tag query would find it (strictly
// smaller straight-line distance wins, ties go to the earlier object in creation order), but
// through a uniform grid rebuilt once per frame, so thousands of units can search at once.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"

namespace platform {
class Scene;
class GameObject;
}  // namespace platform

namespace game {

/// Per-scene spatial index of the tagged units.
class OpponentIndex : public platform::SceneSystem {
 public:
  explicit OpponentIndex(platform::Scene& scene) : scene_(scene) {}

  /// The nearest active object tagged `tag` to `from`, or nullptr.
  platform::GameObject* nearest(const std::string& tag, const platform::Vec3& from);
  /// The same by walking the whole tag query (reference for tests and small counts).
  static platform::GameObject* nearestByScan(platform::Scene& scene, const std::string& tag,
                                             const platform::Vec3& from);

  /// When set, nearest() adds its wall time to querySeconds() (benchmarks).
  bool timeQueries = false;
  double querySeconds() const { return querySeconds_; }

  /// Grid cell size, world units, while the tagged units fit in kMaxCells cells of it.
  static constexpr float kCellSize = 4.0f;
  /// Most cells a grid may have; units spread wider get larger cells (far-away units cost
  /// neither memory nor search time).
  static constexpr int kMaxCells = 1 << 16;

 private:
  struct Entry {
    platform::Vec3 position;
    platform::GameObject* object;
    int order;  // position in the tag query
  };
  struct Grid {
    uint64_t frame = ~0ull;
    uint64_t version = ~0ull;
    float originX = 0.0f, originZ = 0.0f;  // corner of cell (0, 0), world units
    float cellSize = kCellSize;
    int width = 0, depth = 0;
    std::vector<int> cellStart;  // width*depth + 1 offsets into entries
    std::vector<Entry> entries;  // sorted by cell, then order
  };
  Grid& gridFor(const std::string& tag);
  platform::GameObject* search(const std::string& tag, const platform::Vec3& from);

  platform::Scene& scene_;
  std::unordered_map<std::string, Grid> grids_;
  double querySeconds_ = 0.0;
};

}  // namespace game

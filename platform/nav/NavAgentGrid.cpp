#include "platform/nav/NavAgentGrid.h"

#include <algorithm>
#include <cmath>

namespace platform {

void NavAgentGrid::reset(float minX, float minZ, float maxX, float maxZ, float cellSize) {
  cellSize_ = std::max(cellSize, 0.01f);
  invCell_ = 1.0f / cellSize_;
  minX_ = minX;
  minZ_ = minZ;
  // Bounded so a huge mesh with tiny agents cannot ask for an absurd table.
  constexpr int kMaxCellsPerSide = 1024;
  width_ =
      std::clamp(static_cast<int>(std::ceil((maxX - minX) * invCell_)) + 1, 1, kMaxCellsPerSide);
  height_ =
      std::clamp(static_cast<int>(std::ceil((maxZ - minZ) * invCell_)) + 1, 1, kMaxCellsPerSide);
  cellStart_.assign(static_cast<size_t>(width_ * height_) + 1, 0);
}

int NavAgentGrid::cellX(float x) const {
  return std::clamp(static_cast<int>(std::floor((x - minX_) * invCell_)), 0, width_ - 1);
}

int NavAgentGrid::cellZ(float z) const {
  return std::clamp(static_cast<int>(std::floor((z - minZ_) * invCell_)), 0, height_ - 1);
}

void NavAgentGrid::beginBuild() {
  pending_.clear();
  pendingCell_.clear();
}

void NavAgentGrid::add(uint32_t agent, float x, float y, float z, float halfHeight) {
  pending_.push_back({x, y, z, halfHeight, agent});
  pendingCell_.push_back(static_cast<uint32_t>(cellZ(z) * width_ + cellX(x)));
}

void NavAgentGrid::endBuild() {
  std::fill(cellStart_.begin(), cellStart_.end(), 0);
  for (uint32_t cell : pendingCell_)
    ++cellStart_[cell + 1];
  for (size_t c = 1; c < cellStart_.size(); ++c)
    cellStart_[c] += cellStart_[c - 1];
  sorted_.resize(pending_.size());
  // Stable placement: each cell keeps the insertion (agent) order. cellStart_ is used as the write
  // cursor and restored afterwards.
  for (size_t i = 0; i < pending_.size(); ++i)
    sorted_[cellStart_[pendingCell_[i]]++] = pending_[i];
  for (size_t c = cellStart_.size() - 1; c > 0; --c)
    cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
}

}  // namespace platform

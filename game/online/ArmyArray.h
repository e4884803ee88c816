#pragma once
// The defense army as an array of 144 ints, one per cell of the 12 × 12 army grid in cell-index
// order: cell k lies in column k / 12 and row k % 12, at (2·column − 11, 2·row − 11) world units
// (x, z) from the grid's centre, and holds the roster index of the unit standing there or −1. The
// same ints are kept on the device under "PlayerArmy" and in the army document's "ArmyArray".

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/store/PrefsStore.h"

namespace game {

/// The army array and its copy on the device.
struct ArmyArray {
  ArmyArray() = delete;

  /// Cells along one side of the army grid.
  static constexpr int kGridSize = 12;
  /// Entries of an army array.
  static constexpr int kCells = kGridSize * kGridSize;
  /// Entry of an empty cell.
  static constexpr int kEmpty = -1;

  /// An army with every cell empty.
  static std::vector<int> empty(int cells = kCells) { return std::vector<int>(cells, kEmpty); }
  /// Index of the cell in `column` and `row`.
  static constexpr int cellIndex(int column, int row) { return column * kGridSize + row; }
  /// Offset of cell `k` from the grid's centre, in world units (x, z).
  static platform::Vec2 cellOffset(int k);

  /// The army stored under "PlayerArmy", extended with empty cells to `cells` entries; none
  /// when the key is absent.
  static std::optional<std::vector<int>> loadPlayerArmy(
      int cells = kCells, platform::PrefsStore& store = platform::PrefsStore::instance());
  /// Stores the army under "PlayerArmy".
  static bool savePlayerArmy(const std::vector<int>& army,
                             platform::PrefsStore& store = platform::PrefsStore::instance());
};

}  // namespace game

#include "game/online/ArmyArray.h"

#include "game/data/IntArrayPrefs.h"
#include "game/data/StoreKeys.h"

namespace game {

platform::Vec2 ArmyArray::cellOffset(int k) {
  const int column = k / kGridSize;
  const int row = k % kGridSize;
  return {static_cast<float>(2 * column - (kGridSize - 1)),
          static_cast<float>(2 * row - (kGridSize - 1))};
}

std::optional<std::vector<int>> ArmyArray::loadPlayerArmy(int cells, platform::PrefsStore& store) {
  if (!store.hasKey(StoreKeys::kPlayerArmy)) return std::nullopt;
  const std::vector<std::int32_t> stored =
      IntArrayPrefs::GetIntArray(StoreKeys::kPlayerArmy, store);
  std::vector<int> army(stored.begin(), stored.end());
  if (static_cast<int>(army.size()) < cells) army.resize(static_cast<size_t>(cells), kEmpty);
  return army;
}

bool ArmyArray::savePlayerArmy(const std::vector<int>& army, platform::PrefsStore& store) {
  const std::vector<std::int32_t> values(army.begin(), army.end());
  return IntArrayPrefs::SetIntArray(StoreKeys::kPlayerArmy, values, store);
}

}  // namespace game

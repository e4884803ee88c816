#pragma once
// A scene with the sandbox's two grids (the sandbox, the army editor) on the level fixture: opens
// it, finds its controller, passes the pointer over grid view cells and lists the units of each
// army that still stand.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/game/placement/LevelFixture.h"

namespace placement_test {

inline constexpr const char* kGridCells = "Canvas/Grid View/Grid Panel/";

template <class Controller>
class TwoGridFixture : public LevelFixture {
 protected:
  /// Loads scene `name` and waits until its troop panel is in.
  void openScene(const std::string& name) {
    if (!adService) {
      auto service = std::make_unique<HouseAdService>(ads);
      adService = service.get();
      AdService::install(std::move(service));
    }
    Resources::instance().put<game::LevelData>(game::kCampaignLevelData, data);
    SceneManager::instance().loadNow(name);
    waitForButtons();
  }
  /// Waits for the last troop button of the scene's controller.
  void waitForButtons() {
    ASSERT_TRUE(
        runUntil([this] { return controller().troops.back().button.get() != nullptr; }, 3.0f));
    run(0.5f);  // the last button is laid out
  }
  Controller& controller() {
    auto* found = scene().findObjectOfType<Controller>();
    if (!found) throw std::runtime_error("no two-grid controller in the scene");
    return *found;
  }
  /// Passes the pointer over grid view cell `index` (places there, or erases what stands there).
  void enterCell(int index) { feed.hover(uiPoint(kGridCells + std::to_string(index))); }
  static std::vector<GameObject*> army(const std::vector<Ref<GameObject>>& list) {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& ref : list)
      if (GameObject* unit = ref.get(); unit && !unit->destroyRequested()) out.push_back(unit);
    return out;
  }
  std::vector<GameObject*> players() { return army(controller().placedUnits); }
  std::vector<GameObject*> opponents() { return army(controller().placedEnemyUnits); }
};

}  // namespace placement_test

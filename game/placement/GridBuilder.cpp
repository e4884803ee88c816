#include "game/placement/GridBuilder.h"

#include <charconv>
#include <string>

#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace game {

using platform::GameObject;
using platform::Transform;
using platform::Vec3;

namespace {

constexpr Vec3 kDown{0.0f, -1.0f, 0.0f};

std::optional<int> parseIndex(const std::string& name) {
  int value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<platform::RaycastHit> GridBuilder::groundBelow(platform::Scene& scene,
                                                             const Vec3& from) {
  return platform::Physics::raycast(scene, from, kDown);
}

GameObject& GridBuilder::createBorder(platform::Scene& scene, const PlacementGrid& grid,
                                      const platform::Color& color) {
  GameObject& border = scene.createObject("3D grid Border");
  border.transform().setPosition(grid.center);
  for (const PlacementGrid::BorderPiece& piece : grid.borderPieces()) {
    const auto hit = groundBelow(scene, piece.probe);
    if (!hit) continue;
    GameObject& cube = scene.createObject("Cube", &border.transform());
    cube.transform().setPosition(hit->point);
    cube.transform().localScale = piece.scale;
    auto& renderer = cube.addComponent<platform::MeshRenderer>();
    renderer.mesh = "cube";
    renderer.castShadows = false;
    renderer.material().shader = kUnlitShader;
    renderer.material().color = color;
  }
  return border;
}

void GridBuilder::initializeGrid(Transform& gridPanel, const GameObject& gridCell,
                                 Transform* gridArrow, const PlacementGrid& grid,
                                 std::function<void(int, GameObject&)> onCellEntered) {
  if (auto* layout = gridPanel.gameObject().getComponent<platform::ui::GridLayoutGroup>()) {
    layout->cellSize = grid.viewCellSize();
    layout->spacing = grid.viewSpacing();
    // One line of the view per grid column, whatever the grid's size: the scene picks the start
    // corner and axis, the grid decides how many cells a line holds.
    layout->constraint = layout->startAxis == platform::ui::GridLayoutGroup::Axis::Vertical
                             ? platform::ui::GridLayoutGroup::Constraint::FixedRowCount
                             : platform::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = grid.cells;
    // The panel wraps its cells, so the view covers the grid edge to edge.
    if (auto* rect = gridPanel.gameObject().getComponent<platform::ui::RectTransform>()) {
      const float side = static_cast<float>(grid.cells);
      rect->sizeDelta = {side * layout->cellSize.x + (side - 1.0f) * layout->spacing.x +
                             static_cast<float>(layout->padding.horizontal()),
                         side * layout->cellSize.y + (side - 1.0f) * layout->spacing.y +
                             static_cast<float>(layout->padding.vertical())};
    }
  }
  platform::Scene& scene = gridPanel.scene();
  for (int i = 0; i < grid.cellCount(); ++i) {
    GameObject& cellObject = platform::ui::instantiateLocal(scene, gridCell, &gridPanel);
    if (cellObject.transform().childCount() > 0)
      cellObject.transform().child(0)->gameObject().setActive(false);
    cellObject.name = std::to_string(i);
    auto* button = cellObject.getComponent<platform::ui::Button>();
    if (!button) continue;
    // The index is read back from the name when the pointer enters, as the cell names it.
    button->addPointerEnterHandler(
        [cellRef = platform::Ref<GameObject>(&cellObject), onCellEntered] {
          GameObject* entered = cellRef.get();
          if (!entered) return;
          if (const auto index = parseIndex(entered->name)) onCellEntered(*index, *entered);
        });
  }
  if (gridArrow) gridArrow->setSiblingIndex(grid.cellCount());
}

Vec3 GridBuilder::gridIndexToPosition(platform::Scene& scene, const PlacementGrid& grid,
                                      int index) {
  const Vec3 probe = grid.center + grid.cellOffset(index) + Vec3(0.0f, 100.0f, 0.0f);
  const auto hit = groundBelow(scene, probe);
  return hit ? hit->point : Vec3(0.0f);
}

bool GridBuilder::withinGrid(bool gridOn, const PlacementGrid& grid, const Vec3& position) {
  return !gridOn || grid.contains(position);
}

GameObject* GridBuilder::cell(Transform& gridPanel, int index) {
  if (index < 0 || index >= gridPanel.childCount()) return nullptr;
  GameObject& child = gridPanel.child(index)->gameObject();
  // The arrow shares the panel with the cells; only cells carry their index as name.
  return child.name == std::to_string(index) ? &child : nullptr;
}

bool GridBuilder::showsPicture(const GameObject& cellObject) {
  const Transform& t = cellObject.transform();
  return t.childCount() > 0 && t.child(0)->gameObject().activeSelf();
}

void GridBuilder::showPicture(Transform& gridPanel, int index,
                              std::shared_ptr<platform::ui::Sprite> sprite) {
  GameObject* cellObject = cell(gridPanel, index);
  if (!cellObject || cellObject->transform().childCount() == 0) return;
  GameObject& picture = cellObject->transform().child(0)->gameObject();
  picture.setActive(true);
  if (auto* image = picture.getComponent<platform::ui::Image>()) image->sprite = std::move(sprite);
}

void GridBuilder::hidePicture(Transform& gridPanel, int index) {
  GameObject* cellObject = cell(gridPanel, index);
  if (!cellObject || cellObject->transform().childCount() == 0) return;
  cellObject->transform().child(0)->gameObject().setActive(false);
}

}  // namespace game

#pragma once
// Walks of a scene's UI trees shared by the event system, the renderer and tools: the draw list
// (every visible graphic in draw order, the last on top), hit testing, the layout pass, and the
// screen centre of a named UI object (for scripted input).

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiTypes.h"

namespace platform {
class GameObject;
class Scene;
class Transform;
}  // namespace platform

namespace platform::ui {

class Graphic;

/// One graphic as drawn this frame.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  /// Screen pixels, origin bottom-left.
  Rect screenRect;
  /// Turn of the graphic about its rectangle's centre, degrees counter-clockwise on screen (the
  /// z rotation of its transform and the transforms above).
  float rotationDegrees = 0.0f;
  /// The graphic's colour × its control's state tint × the alpha of the canvas groups above.
  Color color{1.0f};
  int sortingOrder = 0;
  /// A raycast target that no canvas group lets the pointer through.
  bool raycastable = false;
};

/// Enabled graphics of active objects under enabled canvases: by sort order, then hierarchy order
/// (roots in sibling order, parents before children). Later items draw on top.
std::vector<UiDrawItem> collectUiDrawList(const Scene& scene);
/// The topmost raycastable graphic's object containing the point, or nullptr.
GameObject* raycastUi(const std::vector<UiDrawItem>& drawList, Vec2 screen);
/// Runs every enabled layout group of active objects, parents before children.
void updateLayout(const Scene& scene);
/// Screen centre (pixels) of the active object with this name or "Canvas/Panel/Button" path.
std::optional<Vec2> screenCenterOf(const Scene& scene, std::string_view nameOrPath);
/// instantiate under `parent` keeping the original's local position, rotation and scale.
GameObject& instantiateLocal(Scene& scene, const GameObject& original, Transform* parent);

}  // namespace platform::ui

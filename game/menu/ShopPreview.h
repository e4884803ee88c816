#pragma once
// The upgrade shop's 3D troop preview on a UI image. The visible preview under the menu's
// PerspectiveRender (render layer 9) is drawn into the image by the installed preview renderer,
// a few times a second so its idle animation and effects play. Without a renderer (headless, or
// before the renderer offers one) the image shows the troop's button picture instead.

#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace platform {
class GameObject;
}

namespace game {

class Menu;

/// Shows the selected troop's preview in the Image on the same object.
class ShopPreview : public platform::Behaviour {
 public:
  /// Draws the objects of `root`'s hierarchy on `layer` into a picture of `pixels`; nullptr when it
  /// cannot (no graphics context).
  using PreviewRenderer = std::function<std::shared_ptr<platform::ui::Sprite>(
      const platform::GameObject& root, int layer, glm::ivec2 pixels)>;
  /// Installed by the graphics build; empty headless.
  static inline PreviewRenderer renderer;

  platform::Ref<Menu> menu;
  /// Size of the rendered picture, pixels.
  glm::ivec2 pixels{256, 256};
  /// Real seconds between two renders of the same preview.
  float refreshSeconds = 0.1f;

  template <class V>
  void visit(V& v) {
    v("menu", menu);
    v("pixelsX", pixels.x);
    v("pixelsY", pixels.y);
    v("refreshSeconds", refreshSeconds);
  }

 protected:
  void update() override;

 private:
  float sinceRender_ = 0.0f;
  int shown_ = -1;
};

}  // namespace game

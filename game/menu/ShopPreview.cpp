#include "game/menu/ShopPreview.h"

#include "game/menu/Menu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"

namespace game {

namespace {

// The preview the shop shows now: the first active direct child of PerspectiveRender.
const platform::GameObject* visiblePreview(const Menu& menu) {
  const platform::GameObject* previews = menu.PerspectiveRender.get();
  if (!previews) return nullptr;
  for (const platform::Transform* child : previews->transform().children()) {
    if (child->gameObject().activeSelf()) return &child->gameObject();
  }
  return nullptr;
}

}  // namespace

void ShopPreview::update() {
  if (!menu.get()) menu.reset(scene().findObjectOfType<Menu>());
  Menu* shop = menu.get();
  auto* image = getComponent<platform::ui::Image>();
  if (!shop || !image) return;
  const int selected = shop->indexTroopSelected;
  sinceRender_ += platform::Time::unscaledDeltaTime;
  // Another troop is re-rendered at once; the same one a few times a second for its effects.
  if (selected == shown_ && sinceRender_ < refreshSeconds) return;
  sinceRender_ = 0.0f;
  shown_ = selected;

  std::shared_ptr<platform::ui::Sprite> picture;
  const platform::GameObject* preview = visiblePreview(*shop);
  if (renderer && preview) picture = renderer(*preview, Menu::kPreviewLayer, pixels);
  if (!picture && selected >= 0 && selected < static_cast<int>(shop->troops.size()))
    picture = shop->troops[static_cast<size_t>(selected)].buttonImage;
  image->sprite = std::move(picture);
}

}  // namespace game

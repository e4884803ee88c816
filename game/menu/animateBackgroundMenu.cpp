#include "game/menu/animateBackgroundMenu.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace game {

void animateBackgroundMenu::fixedUpdate() {
  if (scale >= kMaxScale) return;
  scale += kStep;
  transform().localScale = {scale, scale, scale};
}

}  // namespace game

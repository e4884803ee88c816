#include "game/placement/ClickSound.h"

#include <spdlog/spdlog.h>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/fx/AudioSource.h"
#include "platform/ui/Button.h"

namespace game {

void ClickSound::awake() {
  auto* button = getComponent<platform::ui::Button>();
  if (!button) {
    spdlog::warn("ClickSound on \"{}\": no button to sound", gameObject().name);
    return;
  }
  button->addClickHandler([self = platform::Ref<ClickSound>(this)] {
    ClickSound* sound = self.get();
    if (!sound || !sound->isActiveAndEnabled()) return;
    if (auto* source = sound->getComponent<platform::AudioSource>()) source->play();
  });
}

}  // namespace game

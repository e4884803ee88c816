#pragma once
// The house ads' full-screen panel as UI elements drawn over everything else: a dark backdrop, the
// ad's card, the countdown line and the close button (its seconds left until it can be pressed).

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderFrame.h"
#include "platform/services/AdService.h"

namespace platform {

/// Appends the panel for `state` on a picture of `size` pixels.
void appendAdPanel(const AdPanelState& state, glm::ivec2 size, std::vector<UiElement>& out);

}  // namespace platform

#include "platform/render/AdPanelView.h"

#include <cmath>
#include <string>

#include "platform/services/HouseAdService.h"

namespace platform {

namespace {

UiRect rectOf(const AdPanelLayout::Box& box) {
  return {{box.x, box.y}, {box.width, box.height}};
}

UiElement filled(const AdPanelLayout::Box& box, glm::vec4 color) {
  UiElement e;
  e.rect = rectOf(box);
  e.image = UiImage{};
  e.image->color = color;
  return e;
}

UiElement label(const AdPanelLayout::Box& box, std::string text, float pixelSize, glm::vec4 color,
                bool bold) {
  UiElement e;
  e.rect = rectOf(box);
  UiText t;
  t.text = std::move(text);
  t.pixelSize = pixelSize;
  t.color = color;
  t.alignX = TextAlignX::Center;
  t.alignY = TextAlignY::Middle;
  t.bold = bold;
  e.text = std::move(t);
  return e;
}

}  // namespace

void appendAdPanel(const AdPanelState& state, glm::ivec2 size, std::vector<UiElement>& out) {
  const glm::vec2 pixels(size);
  const AdPanelLayout layout = AdPanelLayout::of(pixels.x, pixels.y);
  const glm::vec4 white(1.0f);
  const glm::vec4 gold(0.98f, 0.78f, 0.25f, 1.0f);

  out.push_back(filled(layout.screen, {0.04f, 0.05f, 0.09f, 1.0f}));
  out.push_back(filled(layout.card, {0.13f, 0.22f, 0.42f, 1.0f}));
  AdPanelLayout::Box title = layout.card;
  title.height *= 0.45f;
  out.push_back(label(title, "IRONFIELD", 0.09f * pixels.y, gold, true));
  AdPanelLayout::Box line = layout.card;
  line.y += title.height;
  line.height -= title.height;
  out.push_back(label(line,
                      "Build any army you like in the Sandbox\nand watch it fight to the last man.",
                      0.035f * pixels.y, white, false));

  const int seconds = static_cast<int>(std::ceil(state.remainingSeconds));
  std::string countdown;
  if (!state.canClose)
    countdown = (state.rewarded ? "Reward in " : "Close in ") + std::to_string(seconds) + " s";
  else
    countdown = state.rewarded ? "Close the ad to collect your reward" : "Close the ad to go on";
  out.push_back(label(layout.countdown, countdown, 0.04f * pixels.y, white, false));

  // The close button: dim with the seconds left, then bright with its cross.
  const glm::vec4 buttonColor =
      state.canClose ? glm::vec4(0.85f, 0.2f, 0.15f, 1.0f) : glm::vec4(0.3f, 0.3f, 0.34f, 1.0f);
  out.push_back(filled(layout.closeButton, buttonColor));
  out.push_back(label(layout.closeButton, state.canClose ? "X" : std::to_string(seconds),
                      0.6f * layout.closeButton.height, white, true));
}

}  // namespace platform

#pragma once
// The settings menu as a player works it: clicks on its button, its page buttons, dropdown options
// and slider positions, all through the input feed.

#include <string>

#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/game/camera/CameraFixture.h"

namespace camera_test {

// Paths inside the menu prefab when the scene names its copy "Settings".
inline const std::string kWindow = "Settings/Settings menu content/Window/";
inline const std::string kGeneral = kWindow + "General panel/";
inline const std::string kMusic = kWindow + "Music panel/";
inline const std::string kLighting = kWindow + "Lighting panel/";
inline const std::string kCamera = kWindow + "Camera panel/";

class SettingsMenuFixture : public CameraFixture {
 protected:
  game::Settings& settings() { return component<game::Settings>("Settings"); }
  ui::Dropdown& dropdown(const std::string& path) { return component<ui::Dropdown>(path); }
  ui::Slider& slider(const std::string& path) { return component<ui::Slider>(path); }

  void click(const std::string& path) { feed.click(centreOf(path)); }
  void openMenu() { click("Settings/Settings button"); }
  void closeMenu() { click(kWindow + "Close button"); }
  /// Shows a page: "General", "Music", "Lighting" or "Camera".
  void page(const std::string& name) { click(kWindow + name + " button"); }
  /// Opens a dropdown with a click and clicks one of its options.
  void choose(const std::string& path, int option) {
    click(path);
    ui::Dropdown& d = dropdown(path);
    ASSERT_TRUE(d.isShown()) << path;
    const auto toggles = d.listToggles();
    ASSERT_LT(static_cast<size_t>(option + 1), toggles.size()) << path;
    feed.click(
        ui::placementOf(toggles[static_cast<size_t>(option + 1)]->gameObject()).screen().center());
  }
  /// Clicks a slider at a fraction (below 1) of its width.
  void slide(const std::string& path, float fraction) {
    const ui::Rect r = ui::placementOf(object(path)).screen();
    feed.click({r.min.x + fraction * r.width(), r.center().y});
  }
};

}  // namespace camera_test

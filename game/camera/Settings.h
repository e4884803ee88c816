#pragma once
// The settings menu: graphics, light, audio and camera preferences. They live in the prefs store;
// every scene start applies them to the engine and to the keyboard camera's shared speeds, and
// every control change stores and applies at once. A first start (nothing stored yet) stores the
// engine's current values and the controls' initial positions, which act as the defaults.
// Opening the menu pauses the game; closing it or going home runs the game at normal speed again.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"

namespace game {

/// The in-game settings menu; on an object of the scene's interface.
class Settings : public platform::Behaviour {
 public:
  /// Clears the whole store at every start (a development switch).
  bool deleteStoredPrefs = false;

  platform::Ref<platform::ui::Dropdown> qualityDropdown;
  platform::Ref<platform::ui::Dropdown> antiAliasingDropdown;
  platform::Ref<platform::ui::Dropdown> VsyncDropdown;
  platform::Ref<platform::ui::Dropdown> textureQualityDropdown;
  platform::Ref<platform::ui::Dropdown> blendWeightsDropdown;
  platform::Ref<platform::ui::Dropdown> anisotropicFilteringDropdown;
  platform::Ref<platform::ui::Dropdown> shadowCascadesDropdown;
  platform::Ref<platform::ui::Dropdown> shadowProjectionDropdown;

  platform::Ref<platform::ui::Slider> brightnessSlider;
  platform::Ref<platform::ui::Slider> volumeSlider;
  platform::Ref<platform::ui::Slider> shadowDistanceSlider;
  platform::Ref<platform::ui::Slider> camMoveSpeedSlider;
  platform::Ref<platform::ui::Slider> camZoomSpeedSlider;
  platform::Ref<platform::ui::Slider> camMouseSensitivitySlider;
  platform::Ref<platform::ui::Slider> camClampAngleSlider;

  /// The menu's content, found at start by the name "Settings menu content".
  static inline platform::Ref<platform::GameObject> settingsMenu;
  /// Name of the content object.
  static constexpr const char* kContentName = "Settings menu content";

  // The four pages, found at start by name.
  platform::Ref<platform::GameObject> generalPanel;
  platform::Ref<platform::GameObject> musicPanel;
  platform::Ref<platform::GameObject> lightingPanel;
  platform::Ref<platform::GameObject> cameraPanel;

  template <class V>
  void visit(V& v) {
    v("deleteStoredPrefs", deleteStoredPrefs);
    v("qualityDropdown", qualityDropdown);
    v("antiAliasingDropdown", antiAliasingDropdown);
    v("VsyncDropdown", VsyncDropdown);
    v("textureQualityDropdown", textureQualityDropdown);
    v("blendWeightsDropdown", blendWeightsDropdown);
    v("anisotropicFilteringDropdown", anisotropicFilteringDropdown);
    v("shadowCascadesDropdown", shadowCascadesDropdown);
    v("shadowProjectionDropdown", shadowProjectionDropdown);
    v("brightnessSlider", brightnessSlider);
    v("volumeSlider", volumeSlider);
    v("shadowDistanceSlider", shadowDistanceSlider);
    v("camMoveSpeedSlider", camMoveSpeedSlider);
    v("camZoomSpeedSlider", camZoomSpeedSlider);
    v("camMouseSensitivitySlider", camMouseSensitivitySlider);
    v("camClampAngleSlider", camClampAngleSlider);
    v("generalPanel", generalPanel);
    v("musicPanel", musicPanel);
    v("lightingPanel", lightingPanel);
    v("cameraPanel", cameraPanel);
  }

  // Control handlers: each stores its value and applies it at once.

  /// Stores and sets the quality level, then lays the player's own choices over it again.
  void SetQuality(int qualityLevel);
  /// Dropdown index 0 … 3 stores 0, 2, 4 or 8 samples; then applies the stored count.
  void AntiAliasing(int antiAliasingOptions);
  void VSync(int vsync);
  void TextureQuality(int textureQuality);
  /// 0, 1, 2 → 1, 2, 4 bone weights.
  void SetBlendWeights(int weights);
  /// 0 off, 1 on, 2 forced on.
  void SetAnisotropicFiltering(int Filtering);
  /// Cascades: 2 × the value.
  void SetShadowCascades(int cascades);
  /// 0 close fit, 1 stable fit.
  void SetShadowProjection(int projection);
  /// Ambient light (v, v, v, 1) from the brightness slider.
  void SetAmbientLight();
  /// Master volume from the volume slider.
  void SetVolume();
  /// Master volume 0, stored, and the volume slider moved to 0.
  void Mute();
  /// Shadow distance from its slider (stored truncated to whole units).
  void SetShadowDistance();
  void SetCamMoveSpeed();
  void SetCamZoomSpeed();
  void SetCamMouseSensitivity();
  void SetCamClampAngle();

  // Pages and the menu itself.

  void GeneralPanelActive();
  void MusicPanelActive();
  void LightningPanelActive();
  void CameraPanelActive();
  /// Pauses the game and shows the menu.
  void openSettingsMenu();
  /// Runs the game at speed 1 and hides the menu.
  void closeSettingsMenu();
  /// Runs the game at speed 1 and loads the menu scene.
  void goToHome();

  /// Stores the engine's current values and the controls' positions under every settings key.
  void initializeSettings();

 protected:
  void start() override;

 private:
  // Shows one page and hides the other three.
  void showPanel(const platform::Ref<platform::GameObject>& shown);
  // Applies the stored bone weights, anisotropic filtering and shadow projection (mappings), and
  // the stored sample count, sync, texture quality, shadow distance and cascades.
  void applyStoredGraphics();
  // Sets the ambient light of this scene.
  void applyAmbient(float brightness);
};

}  // namespace game

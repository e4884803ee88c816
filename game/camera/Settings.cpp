#include "game/camera/Settings.h"

#include <optional>

#include "game/camera/CamController.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/render/scene/RenderQuality.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/store/PrefsStore.h"

namespace game {

namespace {

using platform::Ref;
using platform::ui::Dropdown;
using platform::ui::Slider;
namespace keys = StoreKeys;

platform::PrefsStore& store() {
  return platform::PrefsStore::instance();
}
platform::RenderQuality& engine() {
  return platform::RenderQuality::current();
}

float sliderValue(const Ref<Slider>& slider, float fallback) {
  const Slider* s = slider.get();
  return s ? s->value() : fallback;
}
void showOnSlider(const Ref<Slider>& slider, float value) {
  if (Slider* s = slider.get()) s->setValueWithoutNotify(value);
}
void showOnDropdown(const Ref<Dropdown>& dropdown, int value) {
  if (Dropdown* d = dropdown.get()) d->setValueWithoutNotify(value);
}

// Stored setting → engine. Values outside a mapping leave the engine as it is.
void applyBlendWeights(int stored) {
  if (stored >= 0 && stored <= 2) engine().blendWeights = 1 << stored;
}
void applyAnisotropicFiltering(int stored) {
  if (stored >= 0 && stored <= 2)
    engine().anisotropic = static_cast<platform::TextureFiltering>(stored);
}
void applyShadowProjection(int stored) {
  if (stored == 0 || stored == 1)
    engine().shadowProjection = static_cast<platform::ShadowFit>(stored);
}

// The anti-aliasing dropdown lists 0, 2, 4 and 8 samples.
constexpr int kSampleCounts[] = {0, 2, 4, 8};
// The renderer takes those counts only; another stored count is rounded down to one of them.
void applySampleCount(int samples) {
  int valid = 0;
  for (int count : kSampleCounts) {
    if (count <= samples) valid = count;
  }
  engine().msaaSamples = valid;
}
std::optional<int> antiAliasingIndex(int samples) {
  for (int i = 0; i < 4; ++i) {
    if (kSampleCounts[i] == samples) return i;
  }
  return std::nullopt;
}

// Engine → stored setting (none for a value outside the mapping).
std::optional<int> storedBlendWeights(int bones) {
  switch (bones) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    default:
      return std::nullopt;
  }
}

// The keyboard camera's shared speeds with their keys and sliders.
struct CameraSetting {
  std::string_view key;
  float* value;
  Ref<Slider> Settings::*slider;
};
const CameraSetting kCameraSettings[] = {
    {keys::kCamMoveSpeed, &CamController::movespeed, &Settings::camMoveSpeedSlider},
    {keys::kCamZoomSpeed, &CamController::zoomSpeed, &Settings::camZoomSpeedSlider},
    {keys::kCamMouseSensitivity, &CamController::mouseSensitivity,
     &Settings::camMouseSensitivitySlider},
    {keys::kCamClampAngle, &CamController::clampAngle, &Settings::camClampAngleSlider},
};

}  // namespace

void Settings::start() {
  if (deleteStoredPrefs) {
    store().deleteAll();
    initializeSettings();
  } else if (readStoredFloat(store(), keys::kCamMoveSpeed) == 0.0f) {
    // Nothing stored yet (or a move speed of 0): the controls' positions become the settings.
    initializeSettings();
  }

  for (const CameraSetting& setting : kCameraSettings) {
    *setting.value = readStoredFloat(store(), setting.key);
    showOnSlider(this->*setting.slider, *setting.value);
  }

  const int quality = readStoredInt(store(), keys::kQualityLevel);
  engine().setLevel(quality);
  showOnDropdown(qualityDropdown, quality);

  // The level's values give way to the player's own choices.
  applyStoredGraphics();

  const float brightness = readStoredFloat(store(), keys::kAmbientLight);
  applyAmbient(brightness);
  showOnSlider(brightnessSlider, brightness);

  const float volume = readStoredFloat(store(), keys::kVolume);
  platform::Audio::setMasterVolume(volume);
  showOnSlider(volumeSlider, volume);

  // The pages: the general one stays visible.
  const auto findPanel = [this](Ref<platform::GameObject>& panel, const char* name) {
    if (platform::GameObject* found = scene().find(name)) panel.reset(found);
  };
  findPanel(generalPanel, "General panel");
  findPanel(musicPanel, "Music panel");
  findPanel(lightingPanel, "Lighting panel");
  findPanel(cameraPanel, "Camera panel");
  for (const auto* panel : {&musicPanel, &lightingPanel, &cameraPanel}) {
    if (platform::GameObject* p = panel->get()) p->setActive(false);
  }

  settingsMenu.reset(scene().find(kContentName));
  if (platform::GameObject* content = settingsMenu.get()) content->setActive(false);
}

void Settings::initializeSettings() {
  const platform::RenderQuality& now = engine();
  store().setInt(keys::kQualityLevel, now.level);
  store().setInt(keys::kAntiAliasing, now.msaaSamples);
  store().setInt(keys::kVsync, now.vsync);
  store().setInt(keys::kTextureQuality, now.textureReduction);

  // A scene without one of the controls stores what the engine has now instead.
  float ambient = platform::RenderSettings{}.ambient.r;
  if (now.ambientLight) {
    ambient = now.ambientLight->r;
  } else if (const auto* look = scene().findObjectOfType<platform::RenderSettings>()) {
    ambient = look->ambient.r;
  }
  store().setFloat(keys::kAmbientLight, sliderValue(brightnessSlider, ambient));
  store().setFloat(keys::kVolume, sliderValue(volumeSlider, platform::Audio::masterVolume()));
  store().setInt(keys::kShadowDistance,
                 static_cast<int>(sliderValue(shadowDistanceSlider, now.shadowDistance)));
  store().setInt(keys::kShadowCascades, now.shadowCascades / 2);
  for (const CameraSetting& setting : kCameraSettings) {
    store().setFloat(setting.key, sliderValue(this->*setting.slider, *setting.value));
  }
  if (const auto weights = storedBlendWeights(now.blendWeights))
    store().setInt(keys::kBlendWeights, *weights);
  store().setInt(keys::kAnisotropicFiltering, static_cast<int>(now.anisotropic));
  store().setInt(keys::kShadowProjection, static_cast<int>(now.shadowProjection));
}

void Settings::applyStoredGraphics() {
  const int blendWeights = readStoredInt(store(), keys::kBlendWeights);
  applyBlendWeights(blendWeights);
  showOnDropdown(blendWeightsDropdown, blendWeights);

  const int samples = readStoredInt(store(), keys::kAntiAliasing);
  applySampleCount(samples);
  if (const auto index = antiAliasingIndex(samples)) showOnDropdown(antiAliasingDropdown, *index);

  const int vsync = readStoredInt(store(), keys::kVsync);
  engine().vsync = vsync;
  showOnDropdown(VsyncDropdown, vsync);

  const int textureQuality = readStoredInt(store(), keys::kTextureQuality);
  engine().textureReduction = textureQuality;
  showOnDropdown(textureQualityDropdown, textureQuality);

  const int anisotropic = readStoredInt(store(), keys::kAnisotropicFiltering);
  applyAnisotropicFiltering(anisotropic);
  showOnDropdown(anisotropicFilteringDropdown, anisotropic);

  const int shadowDistance = readStoredInt(store(), keys::kShadowDistance);
  engine().shadowDistance = static_cast<float>(shadowDistance);
  showOnSlider(shadowDistanceSlider, static_cast<float>(shadowDistance));

  const int cascades = readStoredInt(store(), keys::kShadowCascades);
  engine().shadowCascades = 2 * cascades;
  showOnDropdown(shadowCascadesDropdown, cascades);

  const int projection = readStoredInt(store(), keys::kShadowProjection);
  applyShadowProjection(projection);
  showOnDropdown(shadowProjectionDropdown, projection);
}

void Settings::SetQuality(int qualityLevel) {
  store().setInt(keys::kQualityLevel, qualityLevel);
  engine().setLevel(qualityLevel);
  // A level sets all its values; the player's own choices go back on top.
  applyStoredGraphics();
}

void Settings::AntiAliasing(int antiAliasingOptions) {
  if (antiAliasingOptions >= 0 && antiAliasingOptions < 4)
    store().setInt(keys::kAntiAliasing, kSampleCounts[antiAliasingOptions]);
  applySampleCount(readStoredInt(store(), keys::kAntiAliasing));
}

void Settings::VSync(int vsync) {
  store().setInt(keys::kVsync, vsync);
  engine().vsync = vsync;
}

void Settings::TextureQuality(int textureQuality) {
  store().setInt(keys::kTextureQuality, textureQuality);
  engine().textureReduction = textureQuality;
}

void Settings::SetBlendWeights(int weights) {
  store().setInt(keys::kBlendWeights, weights);
  applyBlendWeights(weights);
}

void Settings::SetAnisotropicFiltering(int Filtering) {
  store().setInt(keys::kAnisotropicFiltering, Filtering);
  applyAnisotropicFiltering(Filtering);
}

void Settings::SetShadowCascades(int cascades) {
  store().setInt(keys::kShadowCascades, cascades);
  engine().shadowCascades = 2 * cascades;
}

void Settings::SetShadowProjection(int projection) {
  store().setInt(keys::kShadowProjection, projection);
  applyShadowProjection(projection);
}

void Settings::SetAmbientLight() {
  const Slider* slider = brightnessSlider.get();
  if (!slider) return;
  applyAmbient(slider->value());
  store().setFloat(keys::kAmbientLight, slider->value());
}

void Settings::applyAmbient(float brightness) {
  engine().ambientLight = platform::Color{brightness, brightness, brightness, 1.0f};
}

void Settings::SetVolume() {
  const Slider* slider = volumeSlider.get();
  if (!slider) return;
  platform::Audio::setMasterVolume(slider->value());
  store().setFloat(keys::kVolume, slider->value());
}

void Settings::Mute() {
  platform::Audio::setMasterVolume(0.0f);
  store().setFloat(keys::kVolume, 0.0f);
  if (Slider* slider = volumeSlider.get()) slider->setValue(0.0f);
}

void Settings::SetShadowDistance() {
  const Slider* slider = shadowDistanceSlider.get();
  if (!slider) return;
  engine().shadowDistance = slider->value();
  store().setInt(keys::kShadowDistance, static_cast<int>(slider->value()));
}

void Settings::SetCamMoveSpeed() {
  if (const Slider* slider = camMoveSpeedSlider.get()) {
    CamController::movespeed = slider->value();
    store().setFloat(keys::kCamMoveSpeed, slider->value());
  }
}

void Settings::SetCamZoomSpeed() {
  if (const Slider* slider = camZoomSpeedSlider.get()) {
    CamController::zoomSpeed = slider->value();
    store().setFloat(keys::kCamZoomSpeed, slider->value());
  }
}

void Settings::SetCamMouseSensitivity() {
  if (const Slider* slider = camMouseSensitivitySlider.get()) {
    CamController::mouseSensitivity = slider->value();
    store().setFloat(keys::kCamMouseSensitivity, slider->value());
  }
}

void Settings::SetCamClampAngle() {
  if (const Slider* slider = camClampAngleSlider.get()) {
    CamController::clampAngle = slider->value();
    store().setFloat(keys::kCamClampAngle, slider->value());
  }
}

void Settings::showPanel(const Ref<platform::GameObject>& shown) {
  for (const auto* panel : {&generalPanel, &musicPanel, &lightingPanel, &cameraPanel}) {
    if (platform::GameObject* p = panel->get()) p->setActive(panel == &shown);
  }
}

void Settings::GeneralPanelActive() {
  showPanel(generalPanel);
}
void Settings::MusicPanelActive() {
  showPanel(musicPanel);
}
void Settings::LightningPanelActive() {
  showPanel(lightingPanel);
}
void Settings::CameraPanelActive() {
  showPanel(cameraPanel);
}

void Settings::openSettingsMenu() {
  platform::Time::timeScale = 0.0f;
  if (platform::GameObject* content = settingsMenu.get()) content->setActive(true);
}

void Settings::closeSettingsMenu() {
  platform::Time::timeScale = 1.0f;
  if (platform::GameObject* content = settingsMenu.get()) content->setActive(false);
}

void Settings::goToHome() {
  platform::Time::timeScale = 1.0f;
  platform::SceneManager::instance().loadScene(0);
}

}  // namespace game

#include "game/camera/CameraComponents.h"

#include "game/camera/BattleEndCamera.h"
#include "game/camera/CamController.h"
#include "game/camera/CamJoystick.h"
#include "game/camera/Settings.h"
#include "platform/core/ComponentRegistry.h"

namespace game {

void registerCameraComponents() {
  auto& registry = platform::ComponentRegistry::instance();
  registry.add<CamController>("CamController");
  registry.add<BattleEndCamera>("BattleEndCamera");
  registry.add<CamJoystick>("CamJoystick")
      .operation("getPlayerSettings", &CamJoystick::getPlayerSettings)
      .operation("Rotate", &CamJoystick::Rotate);
  registry.add<Settings>("Settings")
      .operation("SetQuality", &Settings::SetQuality)
      .operation("AntiAliasing", &Settings::AntiAliasing)
      .operation("VSync", &Settings::VSync)
      .operation("TextureQuality", &Settings::TextureQuality)
      .operation("SetBlendWeights", &Settings::SetBlendWeights)
      .operation("SetAnisotropicFiltering", &Settings::SetAnisotropicFiltering)
      .operation("SetShadowCascades", &Settings::SetShadowCascades)
      .operation("SetShadowProjection", &Settings::SetShadowProjection)
      .operation("SetAmbientLight", &Settings::SetAmbientLight)
      .operation("SetVolume", &Settings::SetVolume)
      .operation("Mute", &Settings::Mute)
      .operation("SetShadowDistance", &Settings::SetShadowDistance)
      .operation("SetCamMoveSpeed", &Settings::SetCamMoveSpeed)
      .operation("SetCamZoomSpeed", &Settings::SetCamZoomSpeed)
      .operation("SetCamMouseSensitivity", &Settings::SetCamMouseSensitivity)
      .operation("SetCamClampAngle", &Settings::SetCamClampAngle)
      .operation("GeneralPanelActive", &Settings::GeneralPanelActive)
      .operation("MusicPanelActive", &Settings::MusicPanelActive)
      .operation("LightningPanelActive", &Settings::LightningPanelActive)
      .operation("CameraPanelActive", &Settings::CameraPanelActive)
      .operation("openSettingsMenu", &Settings::openSettingsMenu)
      .operation("closeSettingsMenu", &Settings::closeSettingsMenu)
      .operation("goToHome", &Settings::goToHome);
}

}  // namespace game

// Every module's registration entry point, called once at start-up.

#include "app/Registration.h"
#include "game/battle/Unit.h"
#include "game/camera/CameraComponents.h"
#include "game/content/TroopPictures.h"
#include "game/data/LevelData.h"
#include "game/menu/Menu.h"
#include "game/menu/MenuComponents.h"
#include "game/menu/ShopPreview.h"
#include "game/online/OnlineComponents.h"
#include "game/placement/PlacementComponents.h"
#include "game/rewards/RewardsComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/InputComponents.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderPreview.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/UiComponents.h"

namespace app {

void registerAllComponents() {
  platform::registerCoreComponents();  // with Terrain
  platform::registerRenderSceneComponents();
  platform::registerAnimComponents();  // with ParticleSystem
  platform::registerAudioComponents();
  platform::registerInputComponents();
  platform::registerUiComponents();
  platform::registerPhysicsComponents();
  platform::registerNavComponents();
  game::registerLevelDataResource();
  game::registerBattleComponents();
  game::registerPlacementComponents();
  game::registerCameraComponents();
  game::registerContentComponents();
  game::registerRewardsComponents();
  game::registerMenuComponents();
  game::registerOnlineComponents();
}

void installRenderedPictures() {
  // The shop's 3D previews go through the running renderer; headless it returns no picture.
  game::ShopPreview::renderer = [](const platform::GameObject& root, int, glm::ivec2 pixels) {
    return platform::renderPreviewSprite(root, pixels, "ShopPreview");
  };
  // The shop's troop buttons get the same pictures as the placement scenes' troop panel.
  game::Menu::troopPicture = [](const platform::GameObject& unitTemplate) {
    return game::TroopPictures::pictureOf(unitTemplate, 128);
  };
}

}  // namespace app

// Every module's registration entry point, called once at start-up. Modules that are not part of
// the build are left out (app/CMakeLists.txt defines IRONFIELD_WITH_<MODULE> for those that are).

#include "app/GameApp.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/InputComponents.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/UiComponents.h"
#if IRONFIELD_WITH_PLATFORM_PHYSICS
#include "platform/physics/PhysicsComponents.h"
#endif
#if IRONFIELD_WITH_PLATFORM_NAV
#include "platform/nav/NavComponents.h"
#endif
#if IRONFIELD_WITH_GAME_DATA
#include "game/data/LevelData.h"
#endif
#if IRONFIELD_WITH_GAME_BATTLE
#include "game/battle/Unit.h"
#endif
#if IRONFIELD_WITH_GAME_PLACEMENT
#include "game/placement/PlacementComponents.h"
#endif
#if IRONFIELD_WITH_GAME_CAMERA
#include "game/camera/CameraComponents.h"
#endif
#if IRONFIELD_WITH_GAME_CONTENT
#include "game/content/TroopPictures.h"
#endif
#if IRONFIELD_WITH_GAME_ONLINE
#include "game/online/OnlineComponents.h"
#endif
#if IRONFIELD_WITH_GAME_REWARDS
#include "game/rewards/RewardsComponents.h"
#endif
#if IRONFIELD_WITH_GAME_MENU
#include "game/menu/Menu.h"
#include "game/menu/MenuComponents.h"
#include "game/menu/ShopPreview.h"
#include "platform/render/RenderPreview.h"
#endif

namespace app {

void registerAllComponents() {
  platform::registerCoreComponents();  // with Terrain
  platform::registerRenderSceneComponents();
  platform::registerAnimComponents();  // with ParticleSystem
  platform::registerAudioComponents();
  platform::registerInputComponents();
  platform::registerUiComponents();
#if IRONFIELD_WITH_PLATFORM_PHYSICS
  platform::registerPhysicsComponents();
#endif
#if IRONFIELD_WITH_PLATFORM_NAV
  platform::registerNavComponents();
#endif
#if IRONFIELD_WITH_GAME_DATA
  game::registerLevelDataResource();
#endif
#if IRONFIELD_WITH_GAME_BATTLE
  game::registerBattleComponents();
#endif
#if IRONFIELD_WITH_GAME_PLACEMENT
  game::registerPlacementComponents();
#endif
#if IRONFIELD_WITH_GAME_CAMERA
  game::registerCameraComponents();
#endif
#if IRONFIELD_WITH_GAME_CONTENT
  game::registerContentComponents();
#endif
#if IRONFIELD_WITH_GAME_REWARDS
  game::registerRewardsComponents();
#endif
#if IRONFIELD_WITH_GAME_MENU
  game::registerMenuComponents();
  // The shop's 3D previews go through the running renderer; headless it returns no picture.
  game::ShopPreview::renderer = [](const platform::GameObject& root, int, glm::ivec2 pixels) {
    return platform::renderPreviewSprite(root, pixels, "ShopPreview");
  };
#if IRONFIELD_WITH_GAME_CONTENT
  // The shop's troop buttons get the same pictures as the placement scenes' troop panel.
  game::Menu::troopPicture = [](const platform::GameObject& unitTemplate) {
    return game::TroopPictures::pictureOf(unitTemplate, 128);
  };
#endif
#endif
#if IRONFIELD_WITH_GAME_ONLINE
  game::registerOnlineComponents();
#endif
}

}  // namespace app

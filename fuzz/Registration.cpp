#include "fuzz/Registration.h"

#include "game/battle/Unit.h"
#include "game/camera/CameraComponents.h"
#include "game/data/LevelData.h"
#include "game/menu/MenuComponents.h"
#include "game/placement/PlacementComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/InputComponents.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/UiComponents.h"

namespace fuzz {

void registerGameComponents() {
  platform::registerCoreComponents();
  platform::registerRenderSceneComponents();
  platform::registerAnimComponents();
  platform::registerAudioComponents();
  platform::registerInputComponents();
  platform::registerUiComponents();
  platform::registerPhysicsComponents();
  platform::registerNavComponents();
  game::registerLevelDataResource();
  game::registerBattleComponents();
  game::registerPlacementComponents();
  game::registerCameraComponents();
  game::registerMenuComponents();
  platform::Audio::configure(false);
}

}  // namespace fuzz

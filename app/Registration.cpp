#include "app/GameApp.h"
#include "platform/core/ComponentRegistry.h"

namespace app {

void registerAllComponents() { platform::registerCoreComponents(); }

}  // namespace app

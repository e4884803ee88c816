/*
 * Points the engine's process-wide singletons at windowless settings, leaving scene loading,
 * random seed and frame stepping to the caller.
 */
#include "app/HeadlessEngine.h"

#include <string>

#include "app/Registration.h"
#include "platform/assets/Resources.h"
#include "platform/fx/AudioSource.h"
#include "platform/store/PrefsStore.h"

namespace app {

void setUpHeadlessEngine(const std::filesystem::path& assets) {
  registerAllComponents();
  // As in GameApp's headless and offscreen runs, sounds still keep time, silently.
  platform::Audio::configure(false);
  platform::PrefsStore::resetInstance();
  platform::PrefsStore::setInstancePath(std::string(platform::PrefsStore::kInMemory));
  // GameApp::setUp falls back the same way when assetsDir is empty.
  platform::Resources::instance().setRoot(assets.empty() ? platform::Resources::defaultRoot()
                                                         : assets);
}

}  // namespace app

#include "app/GameApp.h"

#include <cstdlib>
#include <fstream>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"

namespace app {

using namespace platform;

bool GameApp::setUp() {
  initLog();
  registerAllComponents();
  if (!options_.dataDir.empty())
    PrefsStore::setInstancePath(std::filesystem::path(options_.dataDir) / "prefs.sqlite");
  Resources::instance().setRoot(options_.assetsDir.empty() ? Resources::defaultRoot()
                                                           : std::filesystem::path(options_.assetsDir));
  SceneFile::installSceneLoader();
  if (options_.seed) Random::setSeed(*options_.seed);
  std::string first = options_.scene;
  if (first.empty()) {
    const auto& build = SceneManager::instance().buildList();
    if (build.empty()) {
      spdlog::error("No scene to start: assets/build.json lists no scenes and --scene was not given");
      return false;
    }
    first = build.front();
  }
  try {
    SceneManager::instance().loadNow(first);
  } catch (const SceneLoadError& e) {
    spdlog::error("{}", e.what());
    return false;
  }
  return true;
}

bool GameApp::writeDump() const {
  if (options_.dumpScene.empty()) return true;
  Scene* scene = SceneManager::instance().activeScene();
  if (!scene) return false;
  std::ofstream out(options_.dumpScene);
  if (!out) {
    spdlog::error("Cannot write the scene dump to {}", options_.dumpScene);
    return false;
  }
  out << SceneFile::dump(*scene).dump(2) << "\n";
  return true;
}

int GameApp::runHeadless() {
  FrameLoop loop;
  const int frames = options_.frames < 0 ? 600 : options_.frames;
  for (int i = 0; i < frames && !Application::quitRequested(); ++i) loop.frame(options_.frameStep);
  return writeDump() ? 0 : 1;
}

int GameApp::run() {
  if (!setUp()) return 1;
  if (!options_.headless) {
    spdlog::info("This build has no renderer yet; running headless (use --headless to silence this)");
  }
  const int code = runHeadless();
  SceneManager::instance().reset();
  return code;
}

}  // namespace app

// Every JSON loader of the game: scenes, prefabs, level data, animation controllers and clips.
// A document is built or refused with the loader's error; any other exception, a crash or a
// sanitizer report is a fault. FUZZ_LOADER picks the loader this target is built for.

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "game/data/LevelData.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace {

enum class Loader { Scene, Prefab, LevelData, Controller, Clip };
constexpr Loader kLoader = Loader::FUZZ_LOADER;

void load(std::string_view text) {
  if constexpr (kLoader == Loader::LevelData) {
    // The level loader parses the text itself.
    game::parseLevelData(text, "Fuzz.leveldata.json");
    return;
  }
  const platform::Json document = platform::Json::parse(text, nullptr, false);
  if (document.is_discarded()) return;
  if constexpr (kLoader == Loader::Scene) {
    platform::SceneFile::buildScene("Fuzz", document, "Fuzz.scene.json");
  } else if constexpr (kLoader == Loader::Prefab) {
    platform::Scene library("Fuzz prefabs");
    library.markAsPrefabLibrary();
    platform::SceneFile::buildPrefab(library, document, "Fuzz.prefab.json");
  } else if constexpr (kLoader == Loader::Controller) {
    platform::AnimatorController::fromJson(document, "Fuzz", "Fuzz.controller.json");
  } else if constexpr (kLoader == Loader::Clip) {
    platform::AnimationClip::fromJson(document, "Fuzz", "Fuzz.clip.json");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    load(fuzz::text(data, size));
  } catch (const platform::SceneLoadError&) {
  } catch (const platform::ResourceError&) {
  }
  return 0;
}

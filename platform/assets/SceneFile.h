#pragma once
// Scene and prefab files: JSON objects with name, tag, layer, active flag, transform, components
// and children (format in assets/README.md). A broken file is refused with one message naming the
// file, the object path and the field.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/FieldCodec.h"

namespace platform {

class Scene;
class GameObject;

/// Reads scene and prefab files.
class SceneFile {
 public:
  /// Builds the scene `name` from assets (scenes/<name>.scene.json); throws SceneLoadError.
  static std::unique_ptr<Scene> loadScene(const std::string& name);
  /// The document of scene `name` and the file it came from, unbuilt; throws SceneLoadError.
  static std::pair<Json, std::string> readScene(const std::string& name);
  /// Builds a scene from a JSON document; `file` is used in messages. Throws SceneLoadError.
  static std::unique_ptr<Scene> buildScene(const std::string& name, const Json& document,
                                           const std::string& file);
  /// Adds the objects of a prefab document to `library` and returns its root; throws
  /// SceneLoadError.
  static GameObject& buildPrefab(Scene& library, const Json& document, const std::string& file);
  /// Every object of a scene with its path, tag, active flag, transform and component fields.
  static Json dump(const Scene& scene);
  /// Scene names in build order, from assets/build.json.
  static std::vector<std::string> buildList();
  /// Points the scene manager at the asset scene loader and the build list.
  static void installSceneLoader();
};

}  // namespace platform

/*
 * Puts the camera joystick into a scene in one of two ways: as a prefab copy in a scene that
 * already exists, or as an entry in the scene's JSON before it is built. The second way begins
 * with installTouchSceneLoader, which hands loadSceneWithCamJoystick to the scene manager. That
 * function parses the file, tests it with hasCameraRig, edits the document in memory and builds
 * the scene from the result; the file on disk stays as it was.
 */
#include "game/camera/TouchLayout.h"

#include <fstream>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace game {

platform::GameObject& addCamJoystick(platform::Scene& scene) {
  platform::GameObject& prefab = platform::Resources::instance().prefab(kCamJoystickPrefab);
  platform::GameObject& copy = scene.instantiate(prefab, nullptr);
  // Sets the prefab's exact name on the copy, whatever name instantiate gave it.
  copy.name = prefab.name;
  return copy;
}

platform::GameObject* addCamJoystickToActiveScene() {
  platform::Scene* scene = platform::SceneManager::instance().activeScene();
  return scene ? &addCamJoystick(*scene) : nullptr;
}

namespace {

// True when an object below these has the main camera's tag, so the camera has a rig to steer.
bool holdsMainCamera(const platform::Json& children) {
  if (!children.is_array()) return false;
  for (const platform::Json& child : children) {
    if (!child.is_object()) continue;
    if (child.value("tag", std::string()) == "MainCamera") return true;
    if (child.contains("children") && holdsMainCamera(child["children"])) return true;
  }
  return false;
}

}  // namespace

bool hasCameraRig(const platform::Json& sceneDocument) {
  if (!sceneDocument.is_object() || !sceneDocument.contains("objects")) return false;
  // The root objects' own tags are not tested: a main camera at the root has no parent to steer
  // it, so only cameras below a root object, at any depth, count.
  for (const platform::Json& object : sceneDocument["objects"]) {
    if (object.is_object() && object.contains("children") && holdsMainCamera(object["children"]))
      return true;
  }
  return false;
}

void addCamJoystick(platform::Json& sceneDocument) {
  if (!sceneDocument.is_object() || !sceneDocument.contains("objects") ||
      !sceneDocument["objects"].is_array())
    return;  // not a scene document: the loader reports it
  platform::Json& objects = sceneDocument["objects"];
  for (const platform::Json& object : objects) {
    // A scene that already lists the prefab at its root keeps that one, so calling this twice adds
    // one joystick.
    if (object.is_object() && object.value("prefab", std::string()) == kCamJoystickPrefab) return;
  }
  objects.push_back({{"name", kCamJoystickPrefab}, {"prefab", kCamJoystickPrefab}});
}

std::unique_ptr<platform::Scene> loadSceneWithCamJoystick(const std::string& name) {
  const auto file = platform::Resources::instance().find(name, ".scene.json");
  if (file.empty()) throw platform::SceneLoadError("no scene \"" + name + "\"");
  std::ifstream in(file);
  if (!in) throw platform::SceneLoadError(file.string() + ": cannot be read");
  platform::Json document;
  try {
    document = platform::Json::parse(in);
  } catch (const platform::Json::parse_error& e) {
    throw platform::SceneLoadError(file.string() + ": not valid JSON: " + e.what());
  }
  // The menu and other screens without a camera rig have nothing for the joystick to steer.
  if (hasCameraRig(document)) addCamJoystick(document);
  // The file's path goes along with the edited document, though the added entry is not in that
  // file.
  return platform::SceneFile::buildScene(name, document, file.string());
}

void installTouchSceneLoader() {
  platform::SceneManager::instance().setLoader(loadSceneWithCamJoystick,
                                               platform::SceneFile::buildList());
}

}  // namespace game

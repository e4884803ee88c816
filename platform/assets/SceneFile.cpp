#include "platform/assets/SceneFile.h"

#include <fstream>
#include <map>

#include "platform/assets/Resources.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace platform {

namespace {

// A component waiting for its fields once every object of the file exists.
struct PendingFields {
  Component* component;
  const Json* fields;
  std::string objectPath;
  std::string where;  // "components[2] (Unit)"
};

class FileContext : public ReadContext {
 public:
  FileContext(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

  GameObject* objectAtPath(const std::string& path) override { return scene_.findByPath(path); }
  GameObject* prefab(const std::string& name) override {
    try {
      return &Resources::instance().prefab(name);
    } catch (const ResourceError& e) {
      throw FieldError(e.what());
    }
  }
  std::shared_ptr<void> resource(const std::type_info& type, const std::string& name) override {
    try {
      return Resources::instance().loadTyped(std::type_index(type), name);
    } catch (const ResourceError& e) {
      throw FieldError(e.what());
    }
  }

  [[noreturn]] void fail(const std::string& objectPath, const std::string& field,
                         const std::string& message) const {
    std::string text = file_ + ": ";
    if (!objectPath.empty()) text += "object \"" + objectPath + "\": ";
    if (!field.empty()) text += field;
    if (!message.empty()) text += (field.empty() ? "" : ": ") + message;
    throw SceneLoadError(text);
  }

  Scene& scene_;
  std::string file_;
  std::vector<PendingFields> pending;
};

// Deepest object hierarchy a file may describe; deeper ones are refused before the recursive
// builder could run out of stack.
constexpr int kMaxObjectDepth = 100;

const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                   "rotation", "scale", "components", "children", "prefab"};

void readTransform(const Json& object, GameObject& target, FileContext& context,
                   const std::string& path) {
  Transform& t = target.transform();
  try {
    if (object.contains("position")) readField(object["position"], t.localPosition, context);
  } catch (const FieldError& e) {
    context.fail(path, "position", e.what());
  }
  try {
    if (object.contains("rotation")) readField(object["rotation"], t.localRotation, context);
  } catch (const FieldError& e) {
    context.fail(path, "rotation", e.what());
  }
  try {
    if (object.contains("scale")) readField(object["scale"], t.localScale, context);
  } catch (const FieldError& e) {
    context.fail(path, "scale", e.what());
  }
}

// The `nth` component (from 0) of `type` on the object, or nullptr: the nth one of a type listed
// for a copy of a prefab sets the fields of the copy's nth one (an object may hold several
// renderers).
Component* existingOfType(GameObject& object, const ComponentType& type, int nth) {
  for (const auto& c : object.components()) {
    if (c->type() == &type && nth-- == 0) return c.get();
  }
  return nullptr;
}

GameObject& buildObject(const Json& object, Transform* parent, FileContext& context,
                        const std::string& parentPath, int depth = 1) {
  if (!object.is_object()) context.fail(parentPath, "", "expected an object description");
  if (depth > kMaxObjectDepth)
    context.fail(parentPath, "children",
                 "nested deeper than " + std::to_string(kMaxObjectDepth) + " objects");
  if (object.contains("name") && !object["name"].is_string())
    context.fail(parentPath, "name", "expected a string");
  const std::string name = object.value("name", std::string("GameObject"));
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : kObjectKeys)
      known = known || it.key() == key;
    if (!known) context.fail(path, it.key(), "unknown object key");
  }
  Scene& scene = context.scene_;
  GameObject* made;
  if (object.contains("prefab")) {
    if (!object["prefab"].is_string()) context.fail(path, "prefab", "expected a prefab name");
    GameObject* original = nullptr;
    try {
      original = context.prefab(object["prefab"].get<std::string>());
    } catch (const FieldError& e) {
      context.fail(path, "prefab", e.what());
    }
    made = &scene.instantiate(*original, parent);
    made->name = name == "GameObject" ? original->name : name;
  } else {
    made = &scene.createObject(name, parent);
  }
  if (object.contains("tag")) {
    if (!object["tag"].is_string()) context.fail(path, "tag", "expected a string");
    made->setTag(object["tag"].get<std::string>());
  }
  try {
    if (object.contains("layer")) made->layer = numberInRange<int>(object["layer"]);
  } catch (const FieldError& e) {
    context.fail(path, "layer", e.what());
  }
  if (object.contains("active")) {
    if (!object["active"].is_boolean()) context.fail(path, "active", "expected true or false");
    made->setActive(object["active"].get<bool>());
  }
  readTransform(object, *made, context, path);
  if (object.contains("components")) {
    const Json& components = object["components"];
    if (!components.is_array()) context.fail(path, "components", "expected a list");
    std::map<const ComponentType*, int> listed;
    for (size_t i = 0; i < components.size(); ++i) {
      const Json& c = components[i];
      const std::string where = "components[" + std::to_string(i) + "]";
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        context.fail(path, where, "expected an object with a \"type\"");
      const std::string typeName = c["type"].get<std::string>();
      const ComponentType* type = ComponentRegistry::instance().find(typeName);
      if (!type || !type->create)
        context.fail(path, where + ".type", "unknown component \"" + typeName + "\"");
      Component* component = existingOfType(*made, *type, listed[type]++);
      if (!component || typeName == "Transform") {
        if (typeName == "Transform")
          context.fail(path, where, "the transform is given by position, rotation and scale");
        component = &made->attach(type->create());
      }
      context.pending.push_back({component, &c, path, typeName});
    }
  }
  if (object.contains("children")) {
    const Json& children = object["children"];
    if (!children.is_array()) context.fail(path, "children", "expected a list");
    for (const Json& child : children)
      buildObject(child, &made->transform(), context, path, depth + 1);
  }
  return *made;
}

void fillFields(FileContext& context) {
  for (const PendingFields& p : context.pending) {
    Json fields = *p.fields;
    fields.erase("type");
    try {
      p.component->type()->read(*p.component, fields, context);
    } catch (const FieldError& e) {
      context.fail(p.objectPath, p.where + "." + e.what(), "");
    } catch (const Json::exception& e) {
      context.fail(p.objectPath, p.where, e.what());
    }
  }
}

Json readDocument(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw SceneLoadError(file.string() + ": cannot be read");
  try {
    return Json::parse(in);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers too large for a double alike.
    throw SceneLoadError(file.string() + ": not valid JSON: " + e.what());
  }
}

}  // namespace

std::unique_ptr<Scene> SceneFile::buildScene(const std::string& name, const Json& document,
                                             const std::string& file) {
  auto scene = std::make_unique<Scene>(name);
  FileContext context(*scene, file);
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
    context.fail("", "objects", "a scene file holds {\"objects\": [...]}");
  scene->beginLoading();
  for (const Json& object : document["objects"])
    buildObject(object, nullptr, context, "");
  fillFields(context);
  scene->endLoading();
  return scene;
}

GameObject& SceneFile::buildPrefab(Scene& library, const Json& document, const std::string& file) {
  FileContext context(library, file);
  GameObject& root = buildObject(document, nullptr, context, "");
  fillFields(context);
  return root;
}

std::pair<Json, std::string> SceneFile::readScene(const std::string& name) {
  const auto file = Resources::instance().find(name, ".scene.json");
  if (file.empty())
    throw SceneLoadError("no scene \"" + name + "\" (looked for " + name + ".scene.json under " +
                         Resources::instance().root().string() + ")");
  return {readDocument(file), file.string()};
}

std::unique_ptr<Scene> SceneFile::loadScene(const std::string& name) {
  auto [document, file] = readScene(name);
  return buildScene(name, document, file);
}

namespace {
void dumpObject(const GameObject& object, Json& out) {
  Json entry = Json::object();
  entry["path"] = objectPath(object);
  entry["tag"] = object.tag();
  entry["layer"] = object.layer;
  entry["active"] = object.activeSelf();
  const Transform& t = object.transform();
  entry["position"] = writeField(t.position());
  entry["rotation"] = writeField(t.rotation());
  entry["localScale"] = writeField(t.localScale);
  Json components = Json::array();
  for (const auto& c : object.components()) {
    if (c->destroyRequested() || c.get() == &object.transform()) continue;
    Json fields = c->type() ? c->type()->write(*c) : Json::object();
    fields["type"] = c->type() ? c->type()->name : std::string("(unregistered)");
    components.push_back(std::move(fields));
  }
  entry["components"] = std::move(components);
  out.push_back(std::move(entry));
  for (const Transform* child : t.children())
    dumpObject(child->gameObject(), out);
}
}  // namespace

Json SceneFile::dump(const Scene& scene) {
  Json objects = Json::array();
  for (const Transform* root : scene.rootTransforms())
    dumpObject(root->gameObject(), objects);
  return Json{{"scene", scene.name()}, {"objects", std::move(objects)}};
}

std::vector<std::string> SceneFile::buildList() {
  const auto file = Resources::instance().root() / "build.json";
  std::ifstream in(file);
  if (!in) return {};
  Json document = Json::parse(in, nullptr, false);
  if (document.is_discarded()) throw SceneLoadError(file.string() + ": not valid JSON");
  if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array())
    throw SceneLoadError(file.string() + ": scenes: a build file holds {\"scenes\": [...]}");
  std::vector<std::string> names;
  const Json& scenes = document["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!scenes[i].is_string())
      throw SceneLoadError(file.string() + ": scenes[" + std::to_string(i) +
                           "]: expected a scene name");
    names.push_back(scenes[i].get<std::string>());
  }
  return names;
}

void SceneFile::installSceneLoader() {
  SceneManager::instance().setLoader([](const std::string& name) { return loadScene(name); },
                                     buildList());
}

}  // namespace platform

#include "platform/core/FieldCodec.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

std::string objectPath(const GameObject& object) {
  std::string path = object.name;
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
    path = t->gameObject().name + "/" + path;
  }
  if (object.scene().isPrefabLibrary()) return "prefab:" + path;
  return path;
}

GameObject* readObjectReference(const Json& v, ReadContext& context) {
  if (v.is_null()) return nullptr;
  if (!v.is_string())
    throw FieldError("expected a reference: null, \"Path/To/Object\" or \"prefab:Name\"");
  const std::string text = v.get<std::string>();
  if (text.empty()) return nullptr;
  if (text.rfind("prefab:", 0) == 0) {
    const std::string rest = text.substr(7);
    const size_t slash = rest.find('/');
    GameObject* root = context.prefab(rest.substr(0, slash));
    if (slash == std::string::npos) return root;
    Transform* inner = root->transform().find(rest.substr(slash + 1));
    if (!inner)
      throw FieldError("no object \"" + rest.substr(slash + 1) + "\" in prefab \"" +
                       rest.substr(0, slash) + "\"");
    return &inner->gameObject();
  }
  GameObject* object = context.objectAtPath(text);
  if (!object) throw FieldError("dangling reference \"" + text + "\": no such object in this file");
  return object;
}

void JsonFieldReader::rejectUnknown(const char* what) const {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const auto& name : seen) {
      if (name == it.key()) {
        known = true;
        break;
      }
    }
    if (!known) throw FieldError(it.key() + ": unknown " + what);
  }
}

}  // namespace platform

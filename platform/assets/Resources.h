#pragma once
// Resources by name from the assets folder. Each resource type has a loader for one file ending
// (".leveldata.json", ".wav", ".png", ...); a resource's name is its file name without that ending,
// wherever it sits below assets/.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "platform/core/FieldCodec.h"

namespace platform {

class Scene;
class GameObject;

/// A resource file that is missing or broken; the message names the file and what is wrong.
struct ResourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// A resource file that exists but that its loader refused; the message names file and field.
struct BrokenResourceError : ResourceError {
  using ResourceError::ResourceError;
};

/// Name → file lookup and cached loading of resources, prefabs and scene files.
class Resources {
 public:
  /// Builds a resource from its file; throws ResourceError.
  using Loader = std::function<std::shared_ptr<void>(const std::filesystem::path& file)>;

  static Resources& instance();

  /// Points at an assets folder and indexes its files. Another folder than the current one clears
  /// the caches and the prefab library; the same one keeps them.
  void setRoot(const std::filesystem::path& root);
  const std::filesystem::path& root() const { return root_; }
  /// The assets folder: --assets, IRONFIELD_ASSETS, ./assets, or the source tree's.
  static std::filesystem::path defaultRoot();

  /// Registers how a resource type is loaded from files ending in `suffix`.
  template <class T>
  void registerLoader(const std::string& suffix,
                      std::function<std::shared_ptr<T>(const std::filesystem::path&)> load) {
    loaders_[std::type_index(typeid(T))] = {suffix, [load](const std::filesystem::path& p) {
                                              return std::static_pointer_cast<void>(load(p));
                                            }};
  }
  /// Adds or replaces a resource in memory (tests, generated resources).
  template <class T>
  void put(const std::string& name, std::shared_ptr<T> resource) {
    cache_[{std::type_index(typeid(T)), name}] = std::static_pointer_cast<void>(resource);
  }

  /// The resource of type T with this name; nullptr when there is none or it is not a T. A file
  /// that is there but broken is logged with its loader's message.
  template <class T>
  std::shared_ptr<T> load(const std::string& name) {
    try {
      return std::static_pointer_cast<T>(loadTyped(std::type_index(typeid(T)), name));
    } catch (const BrokenResourceError& e) {
      logBroken(e);
      return nullptr;
    } catch (const ResourceError&) {
      return nullptr;
    }
  }
  /// Like load, but throws ResourceError with the reason (BrokenResourceError for a file its
  /// loader refused).
  std::shared_ptr<void> loadTyped(std::type_index type, const std::string& name);

  /// Path of the file with this name and ending, or empty.
  std::filesystem::path find(const std::string& name, const std::string& suffix) const;
  /// Every name with this ending, sorted.
  std::vector<std::string> namesWithSuffix(const std::string& suffix) const;

  /// Root object of a prefab ("prefabs/Knight.prefab.json" is "Knight"), loaded once into the
  /// prefab library; throws ResourceError.
  GameObject& prefab(const std::string& name);
  /// The scene that holds every loaded prefab; it never runs.
  Scene& prefabLibrary();

  /// Drops every cached resource and prefab (tests).
  void clear();

 private:
  static void logBroken(const BrokenResourceError& error);

  struct LoaderEntry {
    std::string suffix;
    Loader load;
  };
  std::filesystem::path root_;
  std::map<std::string, std::filesystem::path> files_;  // file name → path
  std::map<std::type_index, LoaderEntry> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
  std::map<std::string, GameObject*> prefabs_;
  std::unique_ptr<Scene> prefabLibrary_;
};

/// Resources held by shared pointer are written in data as their name.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
  static void read(const Json& v, std::shared_ptr<T>& f, ReadContext& context) {
    if (v.is_null()) {
      f.reset();
      return;
    }
    if (!v.is_string()) throw FieldError("expected a resource name");
    f = std::static_pointer_cast<T>(context.resource(typeid(T), v.get<std::string>()));
  }
  static Json write(const std::shared_ptr<T>& f) {
    if (!f) return nullptr;
    return resourceName(f.get());
  }
  static std::string resourceName(const T* resource) {
    if constexpr (requires { resource->name; }) {
      return resource->name;
    } else {
      return "<resource>";
    }
  }
};

}  // namespace platform

#pragma once
// Reading and writing reflected fields as JSON. A codec exists for numbers, bools, strings,
// vectors, colours, rotations, references, lists, records with visit(), and any type a module adds
// by specialising FieldCodec<T>.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/InternedName.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace platform {

using Json = nlohmann::json;

/// A field value that does not fit its field; the loader adds the file and object path.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// What field readers may ask the loader: references to objects of the same file, prefabs,
/// resources.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  /// Object at a path in the file being loaded ("Root/Child"); nullptr when there is none.
  virtual GameObject* objectAtPath(const std::string& path) = 0;
  /// Root object of the prefab with this name (loaded on first use); throws FieldError when
  /// missing.
  virtual GameObject* prefab(const std::string& name) = 0;
  /// A named resource of some type, loaded by its loader; throws FieldError when missing.
  virtual std::shared_ptr<void> resource(const std::type_info& type, const std::string& name) = 0;
};

/// How one type is read from and written to JSON.
template <class T, class Enable = void>
struct FieldCodec;

/// Reads `value` into `field` through its codec.
template <class T>
void readField(const Json& value, T& field, ReadContext& context) {
  FieldCodec<T>::read(value, field, context);
}
/// Writes `field` as JSON through its codec.
template <class T>
Json writeField(const T& field) {
  return FieldCodec<T>::write(field);
}

template <>
struct FieldCodec<bool> {
  static void read(const Json& v, bool& f, ReadContext&) {
    if (!v.is_boolean()) throw FieldError("expected true or false");
    f = v.get<bool>();
  }
  static Json write(const bool& f) { return f; }
};

/// The number in v as a T; throws FieldError when v is not a number or lies outside T's range
/// (an integer field takes only integers).
template <class T>
T numberInRange(const Json& v) {
  if constexpr (std::is_integral_v<T>) {
    if (!v.is_number_integer()) throw FieldError("expected an integer");
    const bool fits = v.is_number_unsigned()
                          ? v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<T>::max())
                          : std::in_range<T>(v.get<std::int64_t>());
    if (!fits) throw FieldError("integer out of range");
  } else {
    if (!v.is_number()) throw FieldError("expected a number");
    const double d = v.get<double>();
    if (!(std::abs(d) <= double(std::numeric_limits<T>::max())))
      throw FieldError("number out of range");
  }
  return v.get<T>();
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void read(const Json& v, T& f, ReadContext&) { f = numberInRange<T>(v); }
  static Json write(const T& f) { return f; }
};

template <>
struct FieldCodec<std::string> {
  static void read(const Json& v, std::string& f, ReadContext&) {
    if (!v.is_string()) throw FieldError("expected a string");
    f = v.get<std::string>();
  }
  static Json write(const std::string& f) { return f; }
};

template <>
struct FieldCodec<InternedName> {
  static void read(const Json& v, InternedName& f, ReadContext& context) {
    std::string text;
    FieldCodec<std::string>::read(v, text, context);
    f = InternedName(text);
  }
  static Json write(const InternedName& f) { return f.str(); }
};

template <int N>
inline void readFloats(const Json& v, float* out, const char* what) {
  if (!v.is_array() || v.size() != static_cast<size_t>(N))
    throw FieldError(std::string("expected ") + what);
  for (int i = 0; i < N; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) throw FieldError(std::string("expected ") + what);
    out[i] = numberInRange<float>(v[static_cast<size_t>(i)]);
  }
}

template <>
struct FieldCodec<Vec2> {
  static void read(const Json& v, Vec2& f, ReadContext&) { readFloats<2>(v, &f.x, "[x, y]"); }
  static Json write(const Vec2& f) { return Json::array({f.x, f.y}); }
};
template <>
struct FieldCodec<Vec3> {
  static void read(const Json& v, Vec3& f, ReadContext&) { readFloats<3>(v, &f.x, "[x, y, z]"); }
  static Json write(const Vec3& f) { return Json::array({f.x, f.y, f.z}); }
};
/// Colours and 4-vectors: [r, g, b, a].
template <>
struct FieldCodec<Vec4> {
  static void read(const Json& v, Vec4& f, ReadContext&) { readFloats<4>(v, &f.x, "[r, g, b, a]"); }
  static Json write(const Vec4& f) { return Json::array({f.x, f.y, f.z, f.w}); }
};
/// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct FieldCodec<Quat> {
  static void read(const Json& v, Quat& f, ReadContext&) {
    Vec3 e;
    readFloats<3>(v, &e.x, "Euler angles [x, y, z] in degrees");
    f = quatFromEuler(e);
  }
  static Json write(const Quat& f) {
    const Vec3 e = eulerFromQuat(f);
    return Json::array({e.x, e.y, e.z});
  }
};

/// Path of an object from its scene root, "Root/Child".
std::string objectPath(const GameObject& object);

/// References: null, "Path/In/File" (an object of the same file) or "prefab:Name".
/// A component reference names the object; the first component of the field's type on it is taken.
GameObject* readObjectReference(const Json& v, ReadContext& context);

template <class T>
struct FieldCodec<Ref<T>> {
  static void read(const Json& v, Ref<T>& f, ReadContext& context) {
    GameObject* object = readObjectReference(v, context);
    if (!object) {
      f.reset();
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      f.reset(object);
    } else {
      T* component = findComponentOf<T>(object);
      if (!component)
        throw FieldError("the referenced object has no component of the field's type");
      f.reset(component);
    }
  }
  static Json write(const Ref<T>& f);

  template <class C>
  static C* findComponentOf(GameObject* object);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(const Json& v, std::vector<T>& f, ReadContext& context) {
    if (!v.is_array()) throw FieldError("expected a list");
    std::vector<T> items(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      try {
        readField(v[i], items[i], context);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    f = std::move(items);
  }
  static Json write(const std::vector<T>& f) {
    Json out = Json::array();
    for (const auto& item : f)
      out.push_back(writeField(item));
    return out;
  }
};

/// Reads the fields of a record from a JSON object; unknown keys are errors.
struct JsonFieldReader {
  const Json& object;
  ReadContext& context;
  std::vector<std::string> seen;

  template <class F>
  void operator()(const char* name, F& field) {
    auto it = object.find(name);
    if (it == object.end()) return;
    seen.emplace_back(name);
    try {
      readField(*it, field, context);
    } catch (const FieldError& e) {
      throw FieldError(std::string(name) + ": " + e.what());
    }
  }
  /// Throws when the object holds a key that no field took.
  void rejectUnknown(const char* what) const;
};

/// Writes the fields of a record into a JSON object.
struct JsonFieldWriter {
  Json& object;
  template <class F>
  void operator()(const char* name, F& field) {
    object[name] = writeField(field);
  }
};

template <Visitable T>
struct FieldCodec<T> {
  static void read(const Json& v, T& f, ReadContext& context) {
    if (!v.is_object()) throw FieldError("expected an object");
    JsonFieldReader reader{v, context, {}};
    f.visit(reader);
    reader.rejectUnknown("field");
  }
  static Json write(const T& f) {
    Json out = Json::object();
    JsonFieldWriter writer{out};
    const_cast<T&>(f).visit(writer);
    return out;
  }
};

}  // namespace platform

#include "platform/core/GameObject.h"

namespace platform {

template <class T>
Json FieldCodec<Ref<T>>::write(const Ref<T>& f) {
  T* target = f.get();
  if (!target) return nullptr;
  const GameObject* object;
  if constexpr (std::is_same_v<T, GameObject>) {
    object = target;
  } else {
    object = &target->gameObject();
  }
  return objectPath(*object);
}

template <class T>
template <class C>
C* FieldCodec<Ref<T>>::findComponentOf(GameObject* object) {
  return object->getComponent<C>();
}

}  // namespace platform

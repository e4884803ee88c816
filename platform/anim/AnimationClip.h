#pragma once
// A keyframed animation: float curves over the objects below an animator, each keyed by the child's
// path relative to the animator's object and a property name, with linear interpolation between
// keys. Files "<name>.clip.json":
//   {"length": 1.0, "loop": true,
//    "curves": [{"path": "Body/Arm", "property": "localEulerAngles.x",
//                "keys": [[0.0, 0.0], [0.5, -40.0], [1.0, 0.0]]}]}
// "path" "" (or absent) is the animator's own object; keys are [time in seconds, value] pairs in
// ascending time. "length" defaults to the last key's time.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace platform {

/// A value at a time in seconds.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
};

/// Keyframes of one float property of one object below the animator.
struct AnimationCurve {
  /// Child path below the animator's object ("A/B"); empty for the object itself.
  std::string path;
  /// An animatable property name (see AnimatableProperties).
  std::string property;
  /// Sorted by time; at least one.
  std::vector<Keyframe> keys;

  /// Value at `time` seconds: linear between keys, held before the first and after the last.
  float evaluate(float time) const;
};

/// A keyframed clip resource.
class AnimationClip {
 public:
  /// File ending of clip resources.
  static constexpr const char* kSuffix = ".clip.json";

  /// Resource name (file name without the ending).
  std::string name;
  /// Duration of one pass in seconds (> 0).
  float length = 1.0f;
  /// Whether the clip repeats when played past its length.
  bool loop = false;
  std::vector<AnimationCurve> curves;

  /// Builds a clip from its JSON document; `file` names it in errors. Throws ResourceError.
  static std::shared_ptr<AnimationClip> fromJson(const Json& document, const std::string& name,
                                                 const std::string& file);
  /// Loads a "<name>.clip.json" file; throws ResourceError.
  static std::shared_ptr<AnimationClip> loadFile(const std::filesystem::path& file);

  /// Clip time in seconds for `stateTime` seconds of play: wrapped when looping, else clamped.
  float clipTime(float stateTime, bool looping) const;
};

}  // namespace platform

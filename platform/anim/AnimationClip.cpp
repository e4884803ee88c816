/*
 * Loads keyframed clips from JSON and samples them. Loading checks everything the sampling relies
 * on, namely known properties, at least one finite key per curve, ascending times and a positive
 * length, and reports a failure with its place in the document. At play time clipTime first maps
 * the time spent in a state into the clip, and evaluate then reads each curve at that time.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimatableProperties.h"
#include "platform/anim/AssetJson.h"

namespace platform {

float AnimationCurve::evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly after `time`; the one before it starts the segment.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  // The ends were handled above, so there is a key on both sides of the time. Where two keys share
  // a time the later one starts the segment: with [0.5, 0] and [0.5, 1], time 0.5 gives 1.
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  return a.value + (b.value - a.value) * ((time - a.time) / span);
}

float AnimationClip::clipTime(float stateTime, bool looping) const {
  if (!looping) return std::clamp(stateTime, 0.0f, length);
  // In a clip of 1 second, 2.5 wraps to 0.5. Playing backwards gives negative times, and -0.25
  // becomes 0.75.
  float wrapped = std::fmod(stateTime, length);
  if (wrapped < 0.0f) wrapped += length;
  return wrapped;
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& document,
                                                       const std::string& name,
                                                       const std::string& file) {
  using animjson::Where;
  const Where root(file);
  root.object(document, {"length", "loop", "curves"});
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->loop = root.boolean(document, "loop", false);

  float lastKey = 0.0f;
  if (document.contains("curves")) {
    const Where curvesAt = root / "curves";
    const Json& curves = curvesAt.list(document["curves"]);
    for (size_t i = 0; i < curves.size(); ++i) {
      const Where at = curvesAt[i];
      const Json& entry = at.object(curves[i], {"path", "property", "keys"});
      AnimationCurve curve;
      curve.path = at.string(entry, "path", "");
      curve.property = at.requiredString(entry, "property");
      // Checked against the table as it stands now, so a module has to register its properties
      // before a clip that names them is loaded.
      if (!AnimatableProperties::instance().known(curve.property))
        (at / "property").fail("unknown property \"" + curve.property + "\"");
      if (!entry.contains("keys")) (at / "keys").fail("missing");
      const Where keysAt = at / "keys";
      const Json& keys = keysAt.list(entry["keys"]);
      if (keys.empty()) keysAt.fail("needs at least one key");
      for (size_t k = 0; k < keys.size(); ++k) {
        const Json& key = keys[k];
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
          keysAt[k].fail("expected [time, value]");
        Keyframe frame{key[0].get<float>(), key[1].get<float>()};
        if (!std::isfinite(frame.time) || !std::isfinite(frame.value))
          keysAt[k].fail("time and value must be finite");
        // Equal times pass, which lets a curve jump from one value to another.
        if (!curve.keys.empty() && frame.time < curve.keys.back().time)
          keysAt[k].fail("keys must be in ascending time");
        curve.keys.push_back(frame);
      }
      lastKey = std::max(lastKey, curve.keys.back().time);
      clip->curves.push_back(std::move(curve));
    }
  }
  // The default is the latest key of all curves: curves ending at 0.5 and 1.0 give 1.0. A clip
  // without curves, or with keys at time 0 alone, has to state its length.
  clip->length = root.number(document, "length", lastKey);
  if (!(clip->length > 0.0f) || !std::isfinite(clip->length))
    (root / "length").fail("must be a positive number of seconds");
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::loadFile(const std::filesystem::path& file) {
  const std::string fileName = file.filename().string();
  const std::string suffix = kSuffix;
  std::string name = fileName;
  // A file named with nothing but the suffix keeps its full name instead of ending up with an
  // empty one.
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  return fromJson(animjson::readFile(file), name, file.string());
}

}  // namespace platform

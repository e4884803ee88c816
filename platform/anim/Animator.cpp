/*
 * Runs the controller's state machine and writes the current state's clip onto the objects below.
 * Each update advances the state time, takes at most one transition and writes the pose. The
 * parameter and state accessors first call syncController, which rebuilds the parameters and goes
 * to the entry state when the controller has changed. Two flags save work between frames: settled_
 * skips transition tests that cannot succeed yet, and rewrite_ makes the next pose write every
 * part again. Clip bindings are made on first use and kept until a rebind or a new controller.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/anim/AnimatableProperties.h"
#include "platform/anim/AnimationClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

const char* parameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
  }
  return "?";
}

// currentStateName returns a reference, so its answer for no state needs a string that outlives
// the call.
const std::string kNoState;

// Whether the curve gives one value at every time, and which (an empty curve gives 0). A -0 key is
// left to the curve: between two such keys it interpolates to +0.
bool constantValue(const AnimationCurve& curve, float& value) {
  value = curve.keys.empty() ? 0.0f : curve.keys.front().value;
  if (value == 0.0f && std::signbit(value)) return false;
  for (const Keyframe& k : curve.keys) {
    // Written as a negated equality so that a NaN key counts as varying.
    if (!(k.value == value)) return false;
  }
  return true;
}

// Compares bits rather than numbers, so a change from 0 to -0 counts as a change and a repeated
// NaN does not.
bool sameBits(const Quat& a, const Quat& b) {
  return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

}  // namespace

// Const because the getters call it too; it does nothing until the controller differs from the
// bound one.
void Animator::syncController() const {
  if (bound_ == controller) return;
  // Values set before the controller arrived (or declared by the old one) carry over when the new
  // controller declares the same name and type; other set values are kept as extras.
  std::vector<Parameter> previous = std::move(parameters_);
  parameters_.clear();
  // The declared parameters come first and in the controller's order, because transition
  // conditions address parameters_ by index. Extras may only be appended after them.
  if (controller) {
    for (const AnimatorParameterDef& def : controller->parameters)
      parameters_.push_back({InternedName(def.name), def.type, def.defaultValue});
  }
  for (const Parameter& old : previous) {
    bool declared = false;
    for (Parameter& p : parameters_) {
      if (p.name != old.name) continue;  // one copy per name: the pointers tell
      declared = true;
      // On a type mismatch the new controller's default stays.
      if (p.type == old.type) p.value = old.value;
    }
    if (!declared) parameters_.push_back(old);
  }
  bound_ = controller;
  // A new number makes each ParameterId that cached an index look its name up again.
  layout_ = nextLayout();
  // The bindings point at curves inside the old clips, and current_ points into the bindings, so
  // they are dropped together.
  bindings_.clear();
  current_ = nullptr;
  currentClip_ = nullptr;
  rewrite_ = true;
  settled_ = false;
  // Without a controller or states this is -1, which the other methods test before they index the
  // states.
  state_ = controller && !controller->states.empty() ? controller->entry : -1;
  stateTime_ = 0.0f;
}

Animator::Parameter* Animator::parameter(const std::string& name) const {
  syncController();
  for (Parameter& p : parameters_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

uint64_t Animator::nextLayout() {
  // One counter serves all animators, so an id used on one and then on another sees a different
  // layout and does not reuse the wrong index.
  static uint64_t last = 0;
  return ++last;
}

Animator::Parameter* Animator::parameter(const ParameterId& id) const {
  syncController();
  if (id.layout_ != layout_) {
    // A miss is cached as well: the index stays -1 for this layout, and the search is not repeated
    // until the layout changes.
    id.index_ = -1;
    for (size_t i = 0; i < parameters_.size(); ++i) {
      if (parameters_[i].name == id.name_) {  // one copy per name: the pointers tell
        id.index_ = static_cast<int>(i);
        break;
      }
    }
    id.layout_ = layout_;
  }
  return id.index_ < 0 ? nullptr : &parameters_[static_cast<size_t>(id.index_)];
}

Animator::Parameter* Animator::parameterForSet(const std::string& name,
                                               AnimatorParameterType type) const {
  Parameter* p = parameter(name);
  if (!p) {
    // Adding can move the list, so a Parameter pointer taken earlier must not be used afterwards.
    // The new layout lets ids that had cached a miss find this entry.
    parameters_.push_back({InternedName(name), type, 0.0f});
    layout_ = nextLayout();
    return &parameters_.back();
  }
  if (p->type != type) {
    spdlog::warn("Animator on \"{}\": parameter \"{}\" is a {}, not a {}", gameObject().name, name,
                 parameterTypeName(p->type), parameterTypeName(type));
    return nullptr;
  }
  return p;
}

void Animator::setBool(const std::string& name, bool value) {
  // The new value may satisfy a transition that failed before, so the next update has to test them
  // again. The other setters do the same.
  settled_ = false;
  if (Parameter* p = parameterForSet(name, AnimatorParameterType::Bool)) p->value = value ? 1 : 0;
}

void Animator::setBool(const ParameterId& id, bool value) {
  settled_ = false;
  Parameter* p = parameter(id);
  if (p && p->type == AnimatorParameterType::Bool) {
    p->value = value ? 1 : 0;
  } else {
    setBool(id.name_.str(), value);  // adds it, or warns of the other type
  }
}

bool Animator::getBool(const std::string& name) const {
  const Parameter* p = parameter(name);
  // The type is not checked: a parameter of another type reads as true when its value is not 0.
  return p && p->value != 0.0f;
}

bool Animator::getBool(const ParameterId& id) const {
  const Parameter* p = parameter(id);
  return p && p->value != 0.0f;
}

void Animator::setTrigger(const std::string& name) {
  settled_ = false;
  // The trigger stays set over any number of frames until a transition that tests it fires or
  // resetTrigger clears it.
  if (Parameter* p = parameterForSet(name, AnimatorParameterType::Trigger)) p->value = 1.0f;
}

void Animator::resetTrigger(const std::string& name) {
  settled_ = false;
  // Uses the plain lookup, so resetting an unknown name neither adds a parameter nor warns.
  if (Parameter* p = parameter(name); p && p->type == AnimatorParameterType::Trigger) p->value = 0;
}

void Animator::setFloat(const std::string& name, float value) {
  settled_ = false;
  if (Parameter* p = parameterForSet(name, AnimatorParameterType::Float)) p->value = value;
}

float Animator::getFloat(const std::string& name) const {
  const Parameter* p = parameter(name);
  return p ? p->value : 0.0f;
}

void Animator::setInteger(const std::string& name, int value) {
  settled_ = false;
  if (Parameter* p = parameterForSet(name, AnimatorParameterType::Int))
    p->value = static_cast<float>(value);
}

int Animator::getInteger(const std::string& name) const {
  const Parameter* p = parameter(name);
  return p ? static_cast<int>(p->value) : 0;
}

bool Animator::hasParameter(const std::string& name) const {
  return parameter(name) != nullptr;
}

const std::string& Animator::currentStateName() const {
  syncController();
  if (state_ < 0) return kNoState;
  return bound_->states[static_cast<size_t>(state_)].name;
}

float Animator::stateTime() const {
  syncController();
  return state_ < 0 ? 0.0f : stateTime_;
}

float Animator::normalizedTime() const {
  syncController();
  if (state_ < 0) return 0.0f;
  // Keeps growing while a state loops: 2.5 seconds in a state of 1 second give 2.5, not 0.5.
  return stateTime_ / bound_->states[static_cast<size_t>(state_)].length();
}

void Animator::play(const std::string& stateName) {
  syncController();
  const int index = bound_ ? bound_->stateIndex(stateName) : -1;
  if (index < 0) {
    spdlog::warn("Animator on \"{}\": no state \"{}\" to play", gameObject().name, stateName);
    return;
  }
  // Playing the state that is already current starts it again from time 0.
  enterState(index);
}

void Animator::rebind() {
  // Needed after objects below have been replaced, as bindings find them by path only once. The
  // state, its time and the recorded rest angles are kept, so an animated angle is not mistaken
  // for a rest angle.
  bindings_.clear();
  current_ = nullptr;
  currentClip_ = nullptr;
  rewrite_ = true;
}

void Animator::update() {
  evaluate(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void Animator::onEnable() {
  // Whatever moved the parts while the animator was off gets the clip's values again.
  rewrite_ = true;
}

void Animator::evaluate(float seconds) {
  syncController();
  if (state_ < 0) return;
  const AnimatorState& state = bound_->states[static_cast<size_t>(state_)];
  stateTime_ += seconds * speed * state.speed;
  // One transition per frame, so a cycle of always-true conditions cannot spin.
  if (!settled_) tryTransition();
  // Comes after the transition, so a newly entered state shows its pose at time 0 in this same
  // frame.
  writePose();
}

bool Animator::conditionsHold(const AnimatorTransition& transition) const {
  // An empty condition list holds, so a transition with just an exit time fires on time alone.
  for (const AnimatorCondition& c : transition.conditions) {
    const float value = parameters_[static_cast<size_t>(c.parameter)].value;
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::True:
        holds = value != 0.0f;
        break;
      case AnimatorConditionMode::False:
        holds = value == 0.0f;
        break;
      case AnimatorConditionMode::Greater:
        holds = value > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        holds = value < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        holds = value == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        holds = value != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::tryTransition() {
  bool timed = false;
  // List order is priority: the first transition that passes wins, whether it starts from this
  // state or from any state.
  for (const AnimatorTransition& t : bound_->transitions) {
    const bool fromHere = t.from == state_;
    const bool fromAny = t.from == AnimatorController::kAnyState;
    if (!fromHere && !fromAny) continue;
    // Without this test, an any-state transition whose condition stays true would restart its own
    // target on every frame.
    if (fromAny && t.to == state_ && !t.canTransitionToSelf) continue;
    if (t.hasExitTime) {
      // Noted before the time is compared, because passing time alone can make this transition
      // fire and the animator must not settle.
      timed = true;
      if (normalizedTime() < t.exitTime) continue;
    }
    if (!conditionsHold(t)) continue;
    // The firing transition consumes the triggers it tested.
    for (const AnimatorCondition& c : t.conditions) {
      Parameter& p = parameters_[static_cast<size_t>(c.parameter)];
      if (p.type == AnimatorParameterType::Trigger) p.value = 0.0f;
    }
    enterState(t.to);
    return true;
  }
  // None fired and none waits on the time: none can until a parameter or the state changes.
  settled_ = !timed;
  return false;
}

void Animator::enterState(int state) {
  state_ = state;
  stateTime_ = 0.0f;
  // The parts may still hold another clip's values, so the values remembered from an earlier visit
  // cannot be trusted.
  rewrite_ = true;
  settled_ = false;
}

Animator::ClipBinding& Animator::binding(const AnimationClip& clip) {
  for (ClipBinding& known : bindings_) {
    if (known.clip == &clip) return known;
  }
  // Adding may move the earlier bindings, which would leave current_ pointing at the old place;
  // writePose assigns it the returned binding straight away.
  ClipBinding& binding = bindings_.emplace_back();
  binding.clip = &clip;
  Transform& root = transform();
  for (const AnimationCurve& curve : clip.curves) {
    Transform* target = curve.path.empty() ? &root : root.find(curve.path);
    if (!target) {
      spdlog::warn("Animator on \"{}\": clip \"{}\" animates \"{}\", which is not below it",
                   gameObject().name, clip.name, curve.path);
      // A missing part costs just this curve; the rest of the clip still plays, and the warning
      // comes once per binding.
      continue;
    }
    if (const int axis = AnimatableProperties::eulerAxis(curve.property); axis >= 0) {
      BoundRotation* rotation = nullptr;
      for (BoundRotation& r : binding.rotations) {
        if (r.target.get() == target) rotation = &r;
      }
      if (!rotation) {
        // Rest angles are recorded once per path, before a clip first turns the part, and shared
        // by later clips. If x rests at 10 and one clip has turned it to 50, another clip that
        // animates only y still uses 10 for x.
        auto rest = std::find_if(restEuler_.begin(), restEuler_.end(),
                                 [&](const RestEuler& r) { return r.path == curve.path; });
        if (rest == restEuler_.end()) {
          restEuler_.push_back({curve.path, target->localEulerAngles()});
          rest = restEuler_.end() - 1;
        }
        binding.rotations.push_back({Ref<Transform>(target), rest->degrees, {}});
        rotation = &binding.rotations.back();
      }
      // The curves of one object share a single rotation entry, one slot per axis; a second curve
      // for the same axis replaces the first.
      rotation->axes[axis] = &curve;
      continue;
    }
    const AnimatableProperty* property = AnimatableProperties::instance().find(curve.property);
    Component* component = property ? property->find(target->gameObject()) : nullptr;
    if (!component) {
      spdlog::warn(
          "Animator on \"{}\": clip \"{}\" animates \"{}\" of \"{}\", which has no such "
          "property",
          gameObject().name, clip.name, curve.property, curve.path);
      continue;
    }
    BoundCurve& bound = binding.curves.emplace_back();
    bound.curve = &curve;
    bound.property = property;
    bound.target.reset(component);
    bound.constant = constantValue(curve, bound.value);
  }
  for (BoundRotation& r : binding.rotations) {
    Vec3 degrees = r.restDegrees;
    r.constant = true;
    for (int axis = 0; axis < 3; ++axis) {
      // constantValue may store a first key here even when the curve varies. That does no harm, as
      // degrees is used only if all animated axes are constant.
      if (r.axes[axis] && !constantValue(*r.axes[axis], degrees[axis])) r.constant = false;
    }
    if (r.constant) r.rotation = quatFromEuler(degrees);
  }
  // Bound once and kept: no room beyond what they hold.
  binding.curves.shrink_to_fit();
  binding.rotations.shrink_to_fit();
  return binding;
}

void Animator::writePose() {
  const AnimatorState& state = bound_->states[static_cast<size_t>(state_)];
  // A state without a clip leaves the parts as they are, and rewrite_ stays set for the next state
  // that has one.
  if (!state.clip) return;
  // Looping follows the state's own setting; the clip's flag is not read here.
  const float time = state.clip->clipTime(stateTime_, state.loop);
  if (currentClip_ != state.clip.get()) {
    current_ = &binding(*state.clip);
    currentClip_ = state.clip.get();
    rewrite_ = true;
  }
  ClipBinding& bound = *current_;
  // Clearing the written marks, not the last values, is enough to force each write once.
  if (rewrite_) {
    rewrite_ = false;
    for (BoundCurve& b : bound.curves)
      b.written = false;
    for (BoundRotation& r : bound.rotations)
      r.written = false;
  }
  // A part whose value did not change is not touched: most of a unit's parts hold still for most
  // of a clip, and the weapon's reach stays off in every clip but the strike.
  for (BoundCurve& b : bound.curves) {
    const float value = b.constant ? b.value : b.curve->evaluate(time);
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // A value that something else wrote to this part therefore stays until the curve's value
    // changes or rewrite_ is set.
    if (b.written && bits == b.last) continue;
    Component* target = b.target.get();
    if (!target) continue;
    AnimatableProperties::write(*b.property, *target, value);
    b.written = true;
    b.last = bits;
  }
  for (BoundRotation& r : bound.rotations) {
    if (r.constant && r.written) continue;
    Quat rotation = r.rotation;
    if (!r.constant) {
      // Axes without a curve keep their rest angle, since the write below replaces the whole
      // rotation.
      Vec3 degrees = r.restDegrees;
      for (int axis = 0; axis < 3; ++axis) {
        if (r.axes[axis]) degrees[axis] = r.axes[axis]->evaluate(time);
      }
      rotation = quatFromEuler(degrees);
    }
    if (r.written && sameBits(rotation, r.last)) continue;
    Transform* target = r.target.get();
    if (!target) continue;
    target->localRotation = rotation;
    // Set only after a real write, so a part skipped for lack of a target is tried again next
    // frame.
    r.written = true;
    r.last = rotation;
  }
}

}  // namespace platform

#pragma once
// Runs an AnimatorController on an object: keeps the parameter values, picks the current state of
// layer 0 through the transitions, and writes the state's clip into the objects below it every
// frame in game time (so it stands still at time scale 0). A part is written when its value differs
// from the one this animator last wrote there, and every part of the clip when a state is entered,
// the clip is bound again or the animator is enabled: code that moves an animated part in between
// keeps its value until the clip changes it. A disabled animator keeps and accepts parameters but
// does not evaluate; one without a controller only keeps parameters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/assets/Resources.h"
#include "platform/core/Component.h"
#include "platform/core/InternedName.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class AnimationClip;
struct AnimationCurve;
struct AnimatableProperty;

/// Animator component: parameters, states and clip playback.
class Animator : public Behaviour {
 public:
  /// The state machine to run; may be empty.
  std::shared_ptr<AnimatorController> controller;
  /// Playback speed factor (1 = normal).
  float speed = 1.0f;
  /// Runs on real time instead of game time (UI that must move while the game is paused).
  bool unscaledTime = false;

  template <class V>
  void visit(V& v) {
    v("controller", controller);
    v("speed", speed);
    v("unscaledTime", unscaledTime);
  }

  /// A parameter name for calls made every step: the animator finds it once and again only after
  /// its parameter list changed (another controller, a parameter added). One per caller.
  class ParameterId {
   public:
    explicit ParameterId(const std::string& name) : name_(name) {}
    const std::string& name() const { return name_.str(); }

   private:
    friend class Animator;
    InternedName name_;  // the shared copy, as the animators' own parameters hold it
    mutable uint64_t layout_ = 0;
    mutable int index_ = -1;
  };

  /// Bool parameters; an undeclared name is added.
  void setBool(const std::string& name, bool value);
  void setBool(const ParameterId& id, bool value);
  /// False for an unknown parameter.
  bool getBool(const std::string& name) const;
  bool getBool(const ParameterId& id) const;
  /// Sets a trigger until a transition that tests it fires (or resetTrigger).
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  /// Float and int parameters; an undeclared name is added.
  void setFloat(const std::string& name, float value);
  float getFloat(const std::string& name) const;
  void setInteger(const std::string& name, int value);
  int getInteger(const std::string& name) const;
  /// Whether the controller declares this parameter or it was set.
  bool hasParameter(const std::string& name) const;

  /// Name of the current state of layer 0, or "" without a controller.
  const std::string& currentStateName() const;
  /// Seconds spent in the current state, scaled by the speeds.
  float stateTime() const;
  /// Time in the current state divided by its length; unbounded (1.5 = halfway through the second
  /// loop); callers take it modulo 1 for the fraction of the current loop. 0 without a controller.
  float normalizedTime() const;
  /// Jumps to a state by name at its start (unknown names are ignored with a warning).
  void play(const std::string& stateName);
  /// Drops the cached child lookups, after the hierarchy below the animator changed.
  void rebind();

  /// Advances by `seconds` of animation time and writes the pose (the frame update calls this).
  void evaluate(float seconds);

 protected:
  void update() override;
  void onEnable() override;

 private:
  struct Parameter {
    InternedName name;  // every animator of a unit names the same few
    AnimatorParameterType type;
    float value;  // bools and triggers 0/1, ints exact
  };
  // A float curve resolved to the component it writes.
  // A curve whose keys all hold one value keeps it, so the pose writes it without a key search.
  struct BoundCurve {
    const AnimationCurve* curve;
    const AnimatableProperty* property;
    Ref<Component> target;
    bool constant = false;
    float value = 0.0f;
    // The bits of the value last written, valid while `written`.
    bool written = false;
    uint32_t last = 0;
  };
  // The Euler curves of one transform, combined into one rotation; unanimated axes keep the pose
  // the transform had when first bound.
  struct BoundRotation {
    Ref<Transform> target;
    Vec3 restDegrees;
    const AnimationCurve* axes[3] = {nullptr, nullptr, nullptr};
    // Set when no bound axis changes over the clip: the rotation it always writes.
    bool constant = false;
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The rotation last written, valid while `written`.
    bool written = false;
    Quat last{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct ClipBinding {
    const AnimationClip* clip;
    std::vector<BoundCurve> curves;
    std::vector<BoundRotation> rotations;
  };
  // The pose a rotated part had when first bound, by its path below the animator.
  struct RestEuler {
    std::string path;
    Vec3 degrees;
  };

  // Rebuilds the parameter list and state when `controller` was assigned or replaced.
  void syncController() const;
  Parameter* parameter(const std::string& name) const;
  Parameter* parameter(const ParameterId& id) const;
  static uint64_t nextLayout();
  // The parameter to write, added when unknown; nullptr (with a warning) when of another type.
  Parameter* parameterForSet(const std::string& name, AnimatorParameterType type) const;
  bool conditionsHold(const AnimatorTransition& transition) const;
  bool tryTransition();
  void enterState(int state);
  void writePose();
  ClipBinding& binding(const AnimationClip& clip);

  // What every frame reads comes first, next to the fields the frame loop checks, so that an
  // animator's frame starts with as few cache lines as it can.
  // Lazily kept in step with `controller`, so the accessors stay const.
  mutable std::shared_ptr<AnimatorController> bound_;
  mutable int state_ = -1;
  mutable float stateTime_ = 0.0f;
  // The binding of the current state's clip, found once per state (bindings_ grows only where
  // this is set again).
  mutable ClipBinding* current_ = nullptr;
  mutable const AnimationClip* currentClip_ = nullptr;
  // Set when every part of the current clip must be written again (see the top of this file).
  mutable bool rewrite_ = true;
  // Set when no transition fired and none waits on the time: the transitions are looked at again
  // only after a parameter is set or the state changes.
  mutable bool settled_ = false;
  // Names this list; a new one whenever parameters_ is rebuilt or grows, unique over all animators.
  mutable uint64_t layout_ = nextLayout();
  mutable std::vector<Parameter> parameters_;  // the controller's first, in its order
  // A few clips an animator: flat lists, searched only when the state changes.
  mutable std::vector<ClipBinding> bindings_;
  std::vector<RestEuler> restEuler_;  // kept across controllers
};

}  // namespace platform

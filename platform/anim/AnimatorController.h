#pragma once
// The state machine an Animator runs: parameters with defaults, the states of layer 0 with their
// clips, an entry state and the transitions between states. Files "<name>.controller.json":
//   {"parameters": [{"name": "Attacking", "type": "bool"}, {"name": "shake", "type": "trigger"},
//                   {"name": "speed", "type": "float", "default": 1.0}],
//    "entry": "Idle",
//    "states": [{"name": "Idle", "clip": "KnightIdle"},
//               {"name": "Attack", "clip": "KnightAttack", "speed": 1.5, "loop": true}],
//    "transitions": [{"from": "Idle", "to": "Attack",
//                     "conditions": [{"parameter": "Attacking", "mode": "true"}]},
//                    {"from": "any", "to": "Shake", "conditions": [{"parameter": "shake",
//                     "mode": "trigger"}]},
//                    {"from": "Shake", "to": "Idle", "exitTime": 1.0}]}
// Condition modes: "true", "false" (bools), "trigger" (triggers), "greater", "less" (floats, ints),
// "equals", "notEqual" (ints), the last four against "threshold". Switches are immediate (no
// blend).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace platform {

class AnimationClip;

/// Kind of an animator parameter.
enum class AnimatorParameterType { Bool, Trigger, Float, Int };

/// A parameter declared by a controller, with its start value.
struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  /// Start value: 0/1 for bools and triggers, the number for floats and ints.
  float defaultValue = 0.0f;
};

/// How a condition tests its parameter.
enum class AnimatorConditionMode { True, False, Greater, Less, Equals, NotEqual };

/// One test of a transition; all of a transition's conditions must hold.
struct AnimatorCondition {
  /// Index into AnimatorController::parameters.
  int parameter = 0;
  AnimatorConditionMode mode = AnimatorConditionMode::True;
  float threshold = 0.0f;
};

/// A state of layer 0.
struct AnimatorState {
  std::string name;
  /// May be empty: the state then lasts one second per pass and writes nothing.
  std::shared_ptr<const AnimationClip> clip;
  /// Multiplies the animator's speed in this state.
  float speed = 1.0f;
  /// Whether the clip repeats in this state (defaults to the clip's own flag).
  bool loop = false;

  /// Seconds of one pass of the state (the clip's length, or 1 without a clip).
  float length() const;
};

/// A switch from one state (or any state) to another.
struct AnimatorTransition {
  /// Source state index, or kAnyState.
  int from = 0;
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  /// When set, the transition waits until the state's normalised time reaches exitTime.
  bool hasExitTime = false;
  float exitTime = 1.0f;
  /// Whether an any-state transition may restart the state it points at.
  bool canTransitionToSelf = false;
};

/// A controller resource.
class AnimatorController {
 public:
  /// File ending of controller resources.
  static constexpr const char* kSuffix = ".controller.json";
  /// AnimatorTransition::from of a transition that leaves any state.
  static constexpr int kAnyState = -1;

  /// Resource name (file name without the ending).
  std::string name;
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorState> states;
  /// Index of the state the animator starts in.
  int entry = 0;
  /// Checked in this order; the loader puts any-state transitions first, each group in file order.
  std::vector<AnimatorTransition> transitions;

  /// Index of the parameter with this name, or -1.
  int parameterIndex(const std::string& parameterName) const;
  /// Index of the state with this name, or -1.
  int stateIndex(const std::string& stateName) const;

  /// Builds a controller from its JSON document; clips are loaded by name through Resources.
  /// `file` names it in errors. Throws ResourceError.
  static std::shared_ptr<AnimatorController> fromJson(const Json& document, const std::string& name,
                                                      const std::string& file);
  /// Loads a "<name>.controller.json" file; throws ResourceError.
  static std::shared_ptr<AnimatorController> loadFile(const std::filesystem::path& file);
};

}  // namespace platform

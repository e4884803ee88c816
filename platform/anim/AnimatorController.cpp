#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AssetJson.h"
#include "platform/assets/Resources.h"

namespace platform {

float AnimatorState::length() const {
  return clip ? clip->length : 1.0f;
}

int AnimatorController::parameterIndex(const std::string& parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::stateIndex(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

namespace {

using animjson::Where;

AnimatorParameterType parameterType(const std::string& text, const Where& at) {
  if (text == "bool") return AnimatorParameterType::Bool;
  if (text == "trigger") return AnimatorParameterType::Trigger;
  if (text == "float") return AnimatorParameterType::Float;
  if (text == "int") return AnimatorParameterType::Int;
  at.fail("expected \"bool\", \"trigger\", \"float\" or \"int\"");
}

void readParameters(const Json& document, const Where& root, AnimatorController& controller) {
  if (!document.contains("parameters")) return;
  const Where listAt = root / "parameters";
  const Json& list = listAt.list(document["parameters"]);
  for (size_t i = 0; i < list.size(); ++i) {
    const Where at = listAt[i];
    const Json& entry = at.object(list[i], {"name", "type", "default"});
    AnimatorParameterDef def;
    def.name = at.requiredString(entry, "name");
    if (controller.parameterIndex(def.name) >= 0) (at / "name").fail("declared twice");
    def.type = parameterType(at.requiredString(entry, "type"), at / "type");
    switch (def.type) {
      case AnimatorParameterType::Bool:
        def.defaultValue = at.boolean(entry, "default", false) ? 1.0f : 0.0f;
        break;
      case AnimatorParameterType::Trigger:
        if (entry.contains("default")) (at / "default").fail("a trigger starts unset");
        break;
      case AnimatorParameterType::Float:
        def.defaultValue = at.number(entry, "default", 0.0f);
        break;
      case AnimatorParameterType::Int:
        if (entry.contains("default") && !entry["default"].is_number_integer())
          (at / "default").fail("expected an integer");
        def.defaultValue = at.number(entry, "default", 0.0f);
        break;
    }
    controller.parameters.push_back(def);
  }
}

void readStates(const Json& document, const Where& root, AnimatorController& controller) {
  if (!document.contains("states")) (root / "states").fail("missing");
  const Where listAt = root / "states";
  const Json& list = listAt.list(document["states"]);
  if (list.empty()) listAt.fail("needs at least one state");
  for (size_t i = 0; i < list.size(); ++i) {
    const Where at = listAt[i];
    const Json& entry = at.object(list[i], {"name", "clip", "speed", "loop"});
    AnimatorState state;
    state.name = at.requiredString(entry, "name");
    if (controller.stateIndex(state.name) >= 0) (at / "name").fail("declared twice");
    const std::string clipName = at.string(entry, "clip", "");
    if (!clipName.empty()) {
      try {
        state.clip = std::static_pointer_cast<const AnimationClip>(
            Resources::instance().loadTyped(typeid(AnimationClip), clipName));
      } catch (const ResourceError& e) {
        (at / "clip").fail(e.what());
      }
    }
    state.speed = at.number(entry, "speed", 1.0f);
    if (!std::isfinite(state.speed)) (at / "speed").fail("must be finite");
    state.loop = at.boolean(entry, "loop", state.clip ? state.clip->loop : false);
    controller.states.push_back(std::move(state));
  }
}

AnimatorConditionMode conditionMode(const std::string& text, AnimatorParameterType type,
                                    const Where& at) {
  using Mode = AnimatorConditionMode;
  using Type = AnimatorParameterType;
  const bool numeric = type == Type::Float || type == Type::Int;
  if (text == "true" && type == Type::Bool) return Mode::True;
  if (text == "false" && type == Type::Bool) return Mode::False;
  if (text == "trigger" && type == Type::Trigger) return Mode::True;
  if (text == "greater" && numeric) return Mode::Greater;
  if (text == "less" && numeric) return Mode::Less;
  if (text == "equals" && type == Type::Int) return Mode::Equals;
  if (text == "notEqual" && type == Type::Int) return Mode::NotEqual;
  switch (type) {
    case Type::Bool:
      at.fail("a bool parameter is tested with \"true\" or \"false\"");
    case Type::Trigger:
      at.fail("a trigger parameter is tested with \"trigger\"");
    case Type::Float:
      at.fail("a float parameter is tested with \"greater\" or \"less\"");
    case Type::Int:
      break;
  }
  at.fail("an int parameter is tested with \"greater\", \"less\", \"equals\" or \"notEqual\"");
}

void readTransitions(const Json& document, const Where& root, AnimatorController& controller) {
  if (!document.contains("transitions")) return;
  const Where listAt = root / "transitions";
  const Json& list = listAt.list(document["transitions"]);
  for (size_t i = 0; i < list.size(); ++i) {
    const Where at = listAt[i];
    const Json& entry =
        at.object(list[i], {"from", "to", "conditions", "exitTime", "canTransitionToSelf"});
    AnimatorTransition transition;
    const std::string from = at.requiredString(entry, "from");
    transition.from = from == "any" ? AnimatorController::kAnyState : controller.stateIndex(from);
    if (from != "any" && transition.from < 0) (at / "from").fail("no state \"" + from + "\"");
    const std::string to = at.requiredString(entry, "to");
    transition.to = controller.stateIndex(to);
    if (transition.to < 0) (at / "to").fail("no state \"" + to + "\"");
    transition.hasExitTime = entry.contains("exitTime");
    transition.exitTime = at.number(entry, "exitTime", 1.0f);
    if (!std::isfinite(transition.exitTime) || transition.exitTime < 0.0f)
      (at / "exitTime").fail("must be a normalised time of 0 or more");
    transition.canTransitionToSelf = at.boolean(entry, "canTransitionToSelf", false);
    if (entry.contains("conditions")) {
      const Where conditionsAt = at / "conditions";
      const Json& conditions = conditionsAt.list(entry["conditions"]);
      for (size_t c = 0; c < conditions.size(); ++c) {
        const Where cAt = conditionsAt[c];
        const Json& item = cAt.object(conditions[c], {"parameter", "mode", "threshold"});
        AnimatorCondition condition;
        const std::string parameter = cAt.requiredString(item, "parameter");
        condition.parameter = controller.parameterIndex(parameter);
        if (condition.parameter < 0)
          (cAt / "parameter").fail("no parameter \"" + parameter + "\" is declared");
        const AnimatorParameterType type =
            controller.parameters[static_cast<size_t>(condition.parameter)].type;
        condition.mode = conditionMode(cAt.requiredString(item, "mode"), type, cAt / "mode");
        const bool needsThreshold = condition.mode != AnimatorConditionMode::True &&
                                    condition.mode != AnimatorConditionMode::False;
        if (needsThreshold && !item.contains("threshold")) (cAt / "threshold").fail("missing");
        if (!needsThreshold && item.contains("threshold"))
          (cAt / "threshold").fail("only numeric tests take a threshold");
        condition.threshold = cAt.number(item, "threshold", 0.0f);
        transition.conditions.push_back(condition);
      }
    }
    // Without either the transition would fire every frame.
    if (transition.conditions.empty() && !transition.hasExitTime)
      at.fail("a transition needs conditions or an exit time");
    controller.transitions.push_back(std::move(transition));
  }
  std::stable_partition(
      controller.transitions.begin(), controller.transitions.end(),
      [](const AnimatorTransition& t) { return t.from == AnimatorController::kAnyState; });
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::fromJson(const Json& document,
                                                                 const std::string& name,
                                                                 const std::string& file) {
  const Where root(file);
  root.object(document, {"parameters", "entry", "states", "transitions"});
  auto controller = std::make_shared<AnimatorController>();
  controller->name = name;
  readParameters(document, root, *controller);
  readStates(document, root, *controller);
  const std::string entry = root.string(document, "entry", controller->states.front().name);
  controller->entry = controller->stateIndex(entry);
  if (controller->entry < 0) (root / "entry").fail("no state \"" + entry + "\"");
  readTransitions(document, root, *controller);
  return controller;
}

std::shared_ptr<AnimatorController> AnimatorController::loadFile(
    const std::filesystem::path& file) {
  std::string name = file.filename().string();
  const std::string suffix = kSuffix;
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  return fromJson(animjson::readFile(file), name, file.string());
}

}  // namespace platform

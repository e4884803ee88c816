#pragma once
// A per-scene engine service (physics world, navigation crowd, timers, renderer data) that the
// frame loop calls at fixed points of the frame.

namespace platform {

class GameObject;
class Component;

/// A service owned by one scene and driven by the frame loop.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// Systems run in ascending order within each phase.
  virtual int order() const { return 0; }
  /// After every behaviour's fixedUpdate, once per physics step of `step` game seconds.
  virtual void fixedStep(float /*step*/) {}
  /// After every behaviour's update, with the frame's game Δt.
  virtual void afterUpdate(float /*deltaTime*/) {}
  /// At the end of the frame, before destroyed objects are removed.
  virtual void endOfFrame() {}
  /// A component is about to be freed (its object or itself was destroyed).
  virtual void componentDestroyed(Component& /*component*/) {}
};

}  // namespace platform

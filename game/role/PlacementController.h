#pragma once
// The role every placement controller plays for the rest of its scene. The camera asks whether the
// grid view is open and whether the troop panel is out of the way, the enemy army spawner switches
// its units off and on and reads the level asset, the troop buttons select troops. Five controllers
// play it (campaign, Halloween castle, sandbox, army editor, online attack); a scene holds one, and
// the others find it by this type.

#include <memory>
#include <vector>

#include "game/data/LevelData.h"
#include "platform/core/Component.h"

namespace platform {
class Animator;
class GameObject;
class Scene;
}  // namespace platform

namespace game {

/// Which controller plays the role; some components serve only some kinds.
enum class PlacementKind { Campaign, Halloween, Sandbox, ArmyEditor, Online };

/// A scene's placement controller, as the other components of the scene see it.
class PlacementController : public platform::Behaviour {
 public:
  /// Which controller this is.
  virtual PlacementKind kind() const = 0;
  /// The grid view's animator (bool "show"), or nullptr.
  virtual platform::Animator* gridView() const = 0;
  /// The troop panel's animator (bool "hide panel"), or nullptr.
  virtual platform::Animator* troopPanel() const = 0;
  /// Selects troop `index` of the roster (a troop button's click).
  virtual void selectTroop(int index) = 0;
  /// Makes a unit inert: behaviour, agent, collider, archer, health bar, particles, animators off.
  virtual void disableUnit(platform::GameObject& unit) = 0;
  /// Brings an inert unit to life.
  virtual void enableUnit(platform::GameObject& unit) = 0;
  /// Units are placed and erased through the grid view only.
  virtual bool mobileMode() const = 0;
  /// The level asset loaded when the controller was created, or nullptr.
  virtual std::shared_ptr<LevelData> levelAsset() const = 0;
  /// The roster, in troop button order.
  virtual const std::vector<Troop>& roster() const = 0;

  /// The scene's enemy army spawner builds the level asset's formation for this controller (the
  /// other kinds use the spawner's object only as the enemy side's marker).
  bool spawnsLevelArmy() const {
    return kind() == PlacementKind::Campaign || kind() == PlacementKind::Halloween;
  }
  /// The grid view's "show" flag is set.
  bool gridViewShown() const;
  /// The troop panel's "hide panel" flag is set, or its object is inactive.
  bool troopPanelHidden() const;

  /// The first placement controller on an active object of `scene`, or nullptr.
  static PlacementController* of(const platform::Scene& scene);
  /// The first placement controller of `kind` on an active object of `scene`, or nullptr.
  static PlacementController* of(const platform::Scene& scene, PlacementKind kind);
};

}  // namespace game

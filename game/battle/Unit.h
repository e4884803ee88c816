#pragma once
// A soldier of either side. Once started it counts its opponents, picks the nearest, walks to it,
// drains its health while in reach, wanders when it has no target, and dies below 1 health.

#include <limits>
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/fx/AudioClip.h"
#include "platform/time/Sequence.h"

namespace platform {
namespace ui {
class Slider;
}
class NavMeshAgent;
class Animator;
class AudioSource;
class ParticleSystem;
class ModelOutline;
}  // namespace platform

namespace game {

class WalkArea;
class BattleStats;

/// Battle behaviour of one unit; side by tag ("Knight" / "Enemy") and `attackTag`.
class Unit : public platform::Behaviour {
 public:
  float lives = 100.0f;      ///< current health; below 1 the unit dies
  float damage = 10.0f;      ///< melee damage per second of game time; base of arrow damage
  bool aplingDamage = true;  ///< set by attackers each step they hit; cleared by the outline tick
  bool dead = false;

  // State the battle fills; what every physics step reads comes first, so that a step starts with
  // as few cache lines of the unit as it can.
  float startLives = 0.0f;
  float defaultStoppingDistance = 0.0f;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::AudioSource> source;
  platform::Ref<platform::NavMeshAgent> agent;
  platform::Ref<platform::Transform> currentTarget;
  platform::Ref<platform::GameObject> health;

  std::string attackTag = "Enemy";
  platform::Ref<platform::GameObject> ragdoll;  ///< lifeless body left where the unit dies
  std::shared_ptr<platform::AudioClip> attackAudio;
  std::shared_ptr<platform::AudioClip> runAudio;
  platform::Ref<platform::GameObject> healthbar;
  platform::Vec3 randomTarget{0.0f};
  platform::Ref<WalkArea> area;
  platform::Ref<platform::ParticleSystem> dustEffect;
  int maxAlliesPerEnemy = 1;
  int countEnemys = 0;

  template <class V>
  void visit(V& v) {
    v("lives", lives);
    v("damage", damage);
    v("attackTag", attackTag);
    v("ragdoll", ragdoll);
    v("attackAudio", attackAudio);
    v("runAudio", runAudio);
    v("currentTarget", currentTarget);
    v("aplingDamage", aplingDamage);
    v("startLives", startLives);
    v("defaultStoppingDistance", defaultStoppingDistance);
    v("randomTarget", randomTarget);
    v("maxAlliesPerEnemy", maxAlliesPerEnemy);
    v("dead", dead);
    v("countEnemys", countEnemys);
  }

  /// The nearest active opponent, ties to the earlier one in the tag query; empty if none.
  platform::Transform* findCurrentTarget();
  /// One wander step inside the walk area.
  void walkRandomly();
  /// A random ground point inside `walkArea`, or the zero vector when the ray down hits nothing.
  platform::Vec3 getRandomPosition(const WalkArea& walkArea);
  /// Whether fewer than maxAlliesPerEnemy melee allies already go for `target`.
  bool canAttack(platform::Transform* target);
  /// Starts the death sequence.
  void die();
  /// The damage outline tick: on exactly when hit since the last tick.
  void changeMaterialDamage();
  /// Flips the outline in its highlight colour.
  void ToggleChangeMaterial();
  /// Counts the opponents.
  void CountRemeningEnemys();
  /// Looks for a target when the unit has none and opponents are left.
  void CurrentTargetInvoice();
  /// Takes `amount` of health as a hit by the unit in `attackerSlot` (the battle's statistics).
  void takeHit(float amount, int attackerSlot);
  /// This unit's line in the battle's statistics; -1 before it came to life.
  int statsSlot() const { return statsSlot_; }

 protected:
  void awake() override;
  void start() override;
  void fixedUpdate() override;

 private:
  platform::Sequence dying();
  // Clears the attack flag and switches to the run clip, as the break-off and wander steps do.
  void stopAttacking(platform::Animator* anim, platform::AudioSource* audio);
  // The animator's attack flag as the unit last set it: the unit is the flag's only writer, so a
  // step need not read the animator to know it, nor write it when it holds.
  bool isAttacking(const platform::Animator& anim);
  void setAttacking(platform::Animator& anim, bool attacking);
  // The Unit of the current target, looked up once per target rather than every step.
  Unit* targetUnit();

  // The damage outline of the model, looked up once.
  platform::ModelOutline* outline();
  // Turns the health bar towards `facing` unless nothing it depends on moved since the last turn.
  void faceBar(platform::GameObject& bar, const platform::Vec3& position,
               const platform::Vec3& facing);

  // Handles resolved once where the lookup would otherwise run every physics step.
  platform::Ref<platform::ui::Slider> slider_;
  platform::Ref<platform::ModelOutline> outline_;
  bool outlineFound_ = false;
  // Whether the dust was last set for a striking unit (-1: not set yet). A looping dust keeps
  // what it was set to, so it is touched only when the unit starts or stops striking.
  int dustStriking_ = -1;
  // The bar was shown, and the unit's position, rotation and the point the bar faced at its last
  // turn (valid while barFaced_).
  bool barShown_ = false;
  bool barFaced_ = false;
  platform::Vec3 barPosition_{0.0f};
  platform::Quat barRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  platform::Vec3 barFacing_{0.0f};
  // The health the bar shows, so that it is set only when the health changed (NaN: not yet).
  float shownLives_ = std::numeric_limits<float>::quiet_NaN();
  platform::Animator::ParameterId attacking_{"Attacking"};
  int attackingSet_ = -1;  // -1: not read from the animator yet
  platform::ObjectId targetId_{};
  platform::Ref<Unit> targetUnit_;
  // The battle's counters, resolved when the unit comes to life.
  BattleStats* stats_ = nullptr;
  int statsSlot_ = -1;
};

/// Registers the battle components.
void registerBattleComponents();

}  // namespace game

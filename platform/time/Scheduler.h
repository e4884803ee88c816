#pragma once
// Timers (invoke, invokeRepeating) and sequences of one scene, run in game time after every update
// and owned by their behaviour: they stop when it is destroyed.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/time/Sequence.h"

namespace platform {

class Scene;
class Behaviour;

/// Runs the timers and sequences of a scene.
class Scheduler : public SceneSystem {
 public:
  // One per scene; it needs nothing of the scene beyond its frames.
  explicit Scheduler(Scene&) {}
  ~Scheduler() override;

  int order() const override { return 100; }
  void afterUpdate(float deltaTime) override;
  void endOfFrame() override;

  /// Calls `action` once, `delaySeconds` of game time from now.
  void invoke(Behaviour& owner, float delaySeconds, std::function<void()> action);
  /// Calls `action` after `delaySeconds`, then every `periodSeconds` of game time.
  void invokeRepeating(Behaviour& owner, float delaySeconds, float periodSeconds,
                       std::function<void()> action);
  /// Stops every timer of `owner`.
  void cancelInvokes(const Behaviour& owner);
  /// Whether `owner` has a pending timer.
  bool isInvoking(const Behaviour& owner) const;
  /// Starts a sequence: it runs now up to its first wait.
  void start(Behaviour& owner, Sequence sequence);
  /// Stops every sequence of `owner`.
  void stopSequences(const Behaviour& owner);
  /// Number of live sequences (tests).
  size_t sequenceCount() const { return sequences_.size(); }

 private:
  struct Timer {
    Ref<Behaviour> owner;  // its raw pointer names the owner also after it was destroyed
    float period = 0.0f;   // <= 0: once
    bool cancelled = false;
    std::function<void()> action;
  };
  // A heap entry keeps its timer's sort key beside the timer's row, so that keeping the heap in
  // order reads the heap alone, not a timer somewhere else for each comparison.
  struct Pending {
    double due;      // game time, seconds
    uint64_t order;  // creation order: breaks ties in due time
    uint32_t timer;  // row in timerRows_
  };
  struct Running {
    Ref<Behaviour> owner;
    const Behaviour* ownerRaw;
    Sequence::Handle handle;
    double resumeAt = 0.0;
    uint64_t frame = 0;
    bool done = false;
  };
  // Resumes `running` and records what it waits for next.
  void resume(Running& running);
  void schedule(Running& running);

  // Takes the timer's row back for the next timer.
  void release(uint32_t row);

  std::vector<Pending> timers_;  // a heap, the next one due at the front
  // The timers themselves, in rows that never move (an action may add timers while it runs), so
  // a battle's tens of thousands of timers are not as many heap blocks.
  std::deque<Timer> timerRows_;
  std::vector<uint32_t> freeRows_;
  std::vector<std::unique_ptr<Running>> sequences_;
  uint64_t nextOrder_ = 0;
};

/// Shortcuts on the owner's scene scheduler.
void invoke(Behaviour& owner, float delaySeconds, std::function<void()> action);
void invokeRepeating(Behaviour& owner, float delaySeconds, float periodSeconds,
                     std::function<void()> action);
void cancelInvokes(Behaviour& owner);
void startSequence(Behaviour& owner, Sequence sequence);

}  // namespace platform

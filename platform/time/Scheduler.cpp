#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

// Heap order: the timer due first (the earlier made on a tie) at the front.
struct DueLater {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
};

}  // namespace

Scheduler::~Scheduler() {
  for (auto& s : sequences_) {
    if (s->handle) s->handle.destroy();
  }
}

void Scheduler::invoke(Behaviour& owner, float delaySeconds, std::function<void()> action) {
  invokeRepeating(owner, delaySeconds, 0.0f, std::move(action));
}

void Scheduler::invokeRepeating(Behaviour& owner, float delaySeconds, float periodSeconds,
                                std::function<void()> action) {
  uint32_t row;
  if (!freeRows_.empty()) {
    row = freeRows_.back();
    freeRows_.pop_back();
  } else {
    row = static_cast<uint32_t>(timerRows_.size());
    timerRows_.emplace_back();
  }
  Timer& timer = timerRows_[row];
  timer.owner.reset(&owner);
  timer.period = periodSeconds;
  timer.cancelled = false;
  timer.action = std::move(action);
  timers_.push_back({Time::time + static_cast<double>(delaySeconds), nextOrder_++, row});
  std::push_heap(timers_.begin(), timers_.end(), DueLater{});
}

void Scheduler::release(uint32_t row) {
  Timer& timer = timerRows_[row];
  timer.owner.reset();
  timer.action = nullptr;
  freeRows_.push_back(row);
  // Once every timer is gone, so is their room.
  if (freeRows_.size() == timerRows_.size() && timers_.empty()) {
    timerRows_.clear();
    timerRows_.shrink_to_fit();
    std::vector<uint32_t>().swap(freeRows_);
  }
}

void Scheduler::cancelInvokes(const Behaviour& owner) {
  for (auto& t : timers_) {
    Timer& timer = timerRows_[t.timer];
    if (timer.owner.unsafeRaw() == &owner) timer.cancelled = true;
  }
}

bool Scheduler::isInvoking(const Behaviour& owner) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Pending& t) {
    const Timer& timer = timerRows_[t.timer];
    return timer.owner.unsafeRaw() == &owner && !timer.cancelled && timer.owner.get();
  });
}

void Scheduler::start(Behaviour& owner, Sequence sequence) {
  auto running = std::make_unique<Running>();
  running->owner.reset(&owner);
  running->ownerRaw = &owner;
  running->handle = sequence.release();
  Running* raw = running.get();
  sequences_.push_back(std::move(running));
  resume(*raw);
}

void Scheduler::stopSequences(const Behaviour& owner) {
  for (auto& s : sequences_) {
    if (s->ownerRaw == &owner) s->done = true;
  }
}

void Scheduler::resume(Running& running) {
  running.handle.resume();
  if (running.handle.done()) {
    running.done = true;
    return;
  }
  schedule(running);
}

void Scheduler::schedule(Running& running) {
  const SequenceWait& w = running.handle.promise().wait;
  running.frame = Time::frameCount;
  if (w.kind == SequenceWait::Kind::Seconds) {
    running.resumeAt = Time::time + static_cast<double>(w.seconds);
  }
}

void Scheduler::afterUpdate(float) {
  // Timers: fire every due one in due order from the heap, so a frame costs the timers that are
  // due, not all of them; a repeating timer that fell behind catches up (at most 1000 calls per
  // timer and frame). Cancelled timers and those of destroyed owners leave when they come up.
  const double now = Time::time + Time::kEpsilon;
  size_t budget = 1000 * (timers_.size() + 1);
  while (!timers_.empty() && timers_.front().due <= now && budget-- > 0) {
    std::pop_heap(timers_.begin(), timers_.end(), DueLater{});
    Pending next = timers_.back();
    timers_.pop_back();
    Timer& timer = timerRows_[next.timer];
    if (timer.cancelled || !timer.owner.get()) {
      release(next.timer);
      continue;
    }
    if (timer.period <= 0.0f) {
      // The action leaves its row first: it may add timers, which then reuse the row.
      std::function<void()> action = std::move(timer.action);
      release(next.timer);
      action();
      continue;
    }
    // Back in the heap before it runs, so the action sees it pending and may cancel it.
    next.due += static_cast<double>(timer.period);
    timers_.push_back(next);
    std::push_heap(timers_.begin(), timers_.end(), DueLater{});
    timer.action();
  }

  // Sequences waiting for game time or the next frame. Index loop: a resumed step may start more.
  for (size_t i = 0; i < sequences_.size(); ++i) {
    Running& s = *sequences_[i];
    if (s.done) continue;
    if (!s.owner.get()) {
      s.done = true;
      continue;
    }
    const SequenceWait& w = s.handle.promise().wait;
    const bool later = s.frame < Time::frameCount;
    if ((w.kind == SequenceWait::Kind::Seconds && later &&
         s.resumeAt <= Time::time + Time::kEpsilon) ||
        (w.kind == SequenceWait::Kind::NextFrame && later)) {
      resume(s);
    }
  }
}

void Scheduler::endOfFrame() {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    Running& s = *sequences_[i];
    if (s.done) continue;
    if (!s.owner.get()) {
      s.done = true;
      continue;
    }
    if (s.handle.promise().wait.kind == SequenceWait::Kind::EndOfFrame) resume(s);
  }
  for (auto& s : sequences_) {
    if (s->done && s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
  }
  sequences_.erase(
      std::remove_if(sequences_.begin(), sequences_.end(), [](const auto& s) { return s->done; }),
      sequences_.end());
}

void invoke(Behaviour& owner, float delaySeconds, std::function<void()> action) {
  owner.scene().system<Scheduler>().invoke(owner, delaySeconds, std::move(action));
}

void invokeRepeating(Behaviour& owner, float delaySeconds, float periodSeconds,
                     std::function<void()> action) {
  owner.scene().system<Scheduler>().invokeRepeating(owner, delaySeconds, periodSeconds,
                                                    std::move(action));
}

void cancelInvokes(Behaviour& owner) {
  owner.scene().system<Scheduler>().cancelInvokes(owner);
}

void startSequence(Behaviour& owner, Sequence sequence) {
  owner.scene().system<Scheduler>().start(owner, std::move(sequence));
}

}  // namespace platform

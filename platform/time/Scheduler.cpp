#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {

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
  auto timer = std::make_unique<Timer>();
  timer->owner.reset(&owner);
  timer->ownerRaw = &owner;
  timer->due = Time::time + static_cast<double>(delaySeconds);
  timer->period = periodSeconds;
  timer->action = std::move(action);
  timer->order = nextOrder_++;
  timers_.push_back(std::move(timer));
}

void Scheduler::cancelInvokes(const Behaviour& owner) {
  for (auto& t : timers_) {
    if (t->ownerRaw == &owner) t->cancelled = true;
  }
}

bool Scheduler::isInvoking(const Behaviour& owner) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
    return t->ownerRaw == &owner && !t->cancelled && t->owner.get();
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
  // Timers: fire every due one in due order; a repeating timer that fell behind catches up.
  for (int pass = 0; pass < 1000; ++pass) {
    std::vector<Timer*> due;
    for (auto& t : timers_) {
      if (!t->cancelled && t->due <= Time::time + Time::kEpsilon) due.push_back(t.get());
    }
    if (due.empty()) break;
    std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
      return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    for (Timer* t : due) {
      if (t->cancelled) continue;
      if (!t->owner.get()) {
        t->cancelled = true;
        continue;
      }
      if (t->period > 0.0f) {
        t->due += static_cast<double>(t->period);
      } else {
        t->cancelled = true;
      }
      t->action();
    }
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [](const auto& t) { return t->cancelled || !t->owner.get(); }),
                timers_.end());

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

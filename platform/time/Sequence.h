#pragma once
// Timed sequences as C++20 coroutines:
//   Sequence die() { dead = true; co_await endOfFrame(); scene().destroy(&gameObject()); }
// A sequence runs at once up to its first wait, then resumes in game time; it dies with its
// behaviour.

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

/// What a suspended sequence waits for.
struct SequenceWait {
  enum class Kind { None, Seconds, EndOfFrame, NextFrame } kind = Kind::None;
  float seconds = 0.0f;
};

/// A coroutine started with startSequence(); owned by the scheduler once started.
class Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle handle) : handle_(handle) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

/// Awaitable that records what the sequence waits for.
struct SequenceAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) noexcept { handle.promise().wait = wait; }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (stands still at time scale 0).
inline SequenceAwaiter wait(float seconds) {
  return {{SequenceWait::Kind::Seconds, seconds}};
}
/// Waits until the end of the current frame, after every update.
inline SequenceAwaiter endOfFrame() {
  return {{SequenceWait::Kind::EndOfFrame, 0.0f}};
}
/// Waits until the next frame's update phase.
inline SequenceAwaiter nextFrame() {
  return {{SequenceWait::Kind::NextFrame, 0.0f}};
}

}  // namespace platform

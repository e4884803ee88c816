#pragma once
// The result of an outside service's request that arrives later. The service completes the task
// from any thread; continuations always run on the main thread between frames (they are posted
// to the MainThreadQueue), so game code reads a finished task without locks.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceError.h"

namespace platform {

/// Result type of a task that carries nothing but its outcome.
using NoResult = std::monostate;

/// A request's outcome: pending, then completed once as succeeded, failed (with the service's
/// error) or cancelled. Copies share the same outcome.
template <class T>
class Task {
 public:
  using Continuation = std::function<void(const Task<T>&)>;

  /// A pending task.
  Task() : state_(std::make_shared<State>()) {}

  /// A task that already succeeded / failed (for answers known at once).
  static Task succeeded(T value) {
    Task task;
    task.succeed(std::move(value));
    return task;
  }
  static Task failedWith(std::string message) {
    Task task;
    task.fail(std::move(message));
    return task;
  }
  static Task failedWith(ServiceError error) {
    Task task;
    task.fail(std::move(error));
    return task;
  }

  /// True once the task has an outcome.
  bool isCompleted() const {
    return read([](const State& s) { return s.completed; });
  }
  /// True when the request was cancelled.
  bool isCanceled() const {
    return read([](const State& s) { return s.cancelled; });
  }
  /// True when the request failed.
  bool isFaulted() const {
    return read([](const State& s) { return s.failed; });
  }
  /// The service's own text of a failure; empty otherwise.
  std::string errorMessage() const {
    return read([](const State& s) { return s.error.message; });
  }
  /// The service's machine code of a failure ("forbidden", "timeout", ...); empty when the
  /// failure came without one, and for a task that did not fail.
  std::string errorCode() const {
    return read([](const State& s) { return s.error.code; });
  }
  /// The result of a task that succeeded; a default value otherwise.
  T result() const {
    return read([](const State& s) { return s.value.value_or(T{}); });
  }

  /// Runs `continuation` on the main thread between frames once the task is completed (at the
  /// next drain when it already is).
  void continueWithOnMainThread(Continuation continuation) const {
    std::unique_lock lock(state_->mutex);
    if (!state_->completed) {
      state_->continuations.push_back(std::move(continuation));
      return;
    }
    lock.unlock();
    post(std::move(continuation));
  }

  // The service's side. The first completion counts; later ones are ignored.

  void succeed(T value) {
    complete([&](State& s) { s.value = std::move(value); });
  }
  void fail(std::string message) { fail(ServiceError{std::string(), std::move(message)}); }
  void fail(ServiceError error) {
    complete([&](State& s) {
      s.failed = true;
      s.error = std::move(error);
    });
  }
  void cancel() {
    complete([](State& s) { s.cancelled = true; });
  }

 private:
  struct State {
    mutable std::mutex mutex;
    bool completed = false;
    bool cancelled = false;
    bool failed = false;
    ServiceError error;
    std::optional<T> value;
    std::vector<Continuation> continuations;
  };

  template <class F>
  auto read(F f) const {
    std::lock_guard lock(state_->mutex);
    return f(*state_);
  }

  template <class F>
  void complete(F set) {
    std::vector<Continuation> waiting;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->completed) return;
      set(*state_);
      state_->completed = true;
      waiting.swap(state_->continuations);
    }
    for (Continuation& continuation : waiting)
      post(std::move(continuation));
  }

  void post(Continuation continuation) const {
    MainThreadQueue::instance().post(
        [task = *this, continuation = std::move(continuation)] { continuation(task); });
  }

  std::shared_ptr<State> state_;
};

}  // namespace platform

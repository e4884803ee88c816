#include "platform/time/FrameLoop.h"

#include <algorithm>
#include <vector>

#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace platform {

void FrameLoop::frame(float realDeltaSeconds) {
  if (Scene* scene = SceneManager::instance().activeScene()) frame(*scene, realDeltaSeconds);
  if (SceneManager::instance().pendingLoad()) {
    SceneManager::instance().applyPendingLoad();
    accumulator_ = 0.0;
  }
}

void FrameLoop::frame(Scene& scene, float realDeltaSeconds) {
  Time::frameCount += 1;
  Time::unscaledDeltaTime = realDeltaSeconds;
  Time::realtimeSinceStartup += realDeltaSeconds;
  const float scaled = realDeltaSeconds * std::max(0.0f, Time::timeScale);
  Time::time += scaled;

  scene.runPendingStarts();

  // Fixed steps from the accumulator, in game time.
  accumulator_ += scaled;
  const double step = Time::fixedDeltaTime;
  int steps = 0;
  while (accumulator_ >= step - 1e-9 && steps < kMaxStepsPerFrame) {
    accumulator_ -= step;
    ++steps;
    Time::deltaTime = Time::fixedDeltaTime;
    scene.runFixedUpdate();
    for (SceneSystem* s : std::vector(scene.systems()))
      s->fixedStep(Time::fixedDeltaTime);
    scene.runPendingStarts();
  }
  if (steps == kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, step);

  Time::deltaTime = scaled;
  scene.runPendingStarts();
  scene.runUpdate();
  for (SceneSystem* s : std::vector(scene.systems()))
    s->afterUpdate(scaled);
  scene.runLateUpdate();
  for (SceneSystem* s : std::vector(scene.systems()))
    s->endOfFrame();
  scene.flushDestroyed();
}

}  // namespace platform

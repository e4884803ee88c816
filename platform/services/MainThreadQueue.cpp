#include "platform/services/MainThreadQueue.h"

namespace platform {

MainThreadQueue& MainThreadQueue::instance() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
  }
  for (auto& task : batch)
    task();
}

size_t MainThreadQueue::size() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void MainThreadQueue::clear() {
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

std::shared_ptr<void> MainThreadQueue::expect() {
  {
    std::lock_guard lock(mutex_);
    ++expected_;
  }
  return std::shared_ptr<void>(nullptr, [this](void*) {
    {
      std::lock_guard lock(mutex_);
      --expected_;
    }
    settled_.notify_all();
  });
}

bool MainThreadQueue::waitForExpected(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return settled_.wait_for(lock, limit, [this] { return expected_ == 0; });
}

}  // namespace platform

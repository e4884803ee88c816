#include "platform/core/Component.h"

#include "platform/core/BlockPool.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

void* Component::operator new(size_t bytes) {
  return BlockPool::shared().allocate(bytes);
}

void Component::operator delete(void* block, size_t bytes) {
  BlockPool::shared().release(block, bytes);
}

void ComponentDeleter::operator()(Component* component) const {
  if (!component->embedded_) delete component;
}

Transform& Component::transform() const {
  return gameObject_->transform();
}

Scene& Component::scene() const {
  return gameObject_->scene();
}

const std::string& Component::typeName() const {
  static const std::string unnamed;
  return type_ ? type_->name : unnamed;
}

bool Component::isActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && enabledSelf() && !destroyRequested_;
}

void Component::refreshActiveState() {
  if (!gameObject_ || gameObject_->scene().notificationsHeld()) return;
  if (!awoken_ && gameObject_->activeInHierarchy() && !destroyRequested_) {
    awoken_ = true;
    awake();
  }
  const bool now = awoken_ && isActiveAndEnabled();
  if (now == enabledState_) return;
  enabledState_ = now;
  if (slot_ != kNoSlot) gameObject_->scene().noteRunState(static_cast<Behaviour&>(*this));
  if (now) {
    onEnable();
    queueStartIfNeeded();
  } else {
    onDisable();
  }
}

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refreshActiveState();
}

void Behaviour::queueStartIfNeeded() {
  if (started_ || startQueued_) return;
  startQueued_ = true;
  scene().queueStart(*this);
}

}  // namespace platform

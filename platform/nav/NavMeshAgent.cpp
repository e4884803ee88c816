#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavSystem.h"

namespace platform {

void NavMeshAgent::awake() {
  system_ = &scene().system<NavSystem>();
  // The first agent of a scene bakes its ground, so the mesh is ready before anyone walks.
  system_->ensureMesh();
}

void NavMeshAgent::onEnable() {
  if (system_) system_->attach(*this);
}

void NavMeshAgent::onDisable() {
  if (system_) system_->detach(*this);
}

void NavMeshAgent::setDestination(const Vec3& destination) {
  destination_ = destination;
  hasDestination_ = true;
  if (slot_ >= 0) system_->destinationSet(*this);
}

Vec3 NavMeshAgent::destination() const {
  return hasDestination_ ? destination_ : transform().position();
}

void NavMeshAgent::resetPath() {
  hasDestination_ = false;
  hasPath_ = false;
  remaining_ = std::numeric_limits<float>::infinity();
  if (slot_ >= 0) system_->pathReset(*this);
}

}  // namespace platform

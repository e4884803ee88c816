/*
 * Puts NavMeshAgent into the one shared component registry under a string name, with resetPath as
 * its named operation.
 */
#include "platform/nav/NavComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/nav/NavMeshAgent.h"

namespace platform {

void registerNavComponents() {
  ComponentRegistry::instance()
      .add<NavMeshAgent>("NavMeshAgent")
      .operation("resetPath", &NavMeshAgent::resetPath);
}

}  // namespace platform

#pragma once
// Registration of the navigation components.

namespace platform {

/// Registers NavMeshAgent with the component registry (idempotent).
void registerNavComponents();

}  // namespace platform

#pragma once
// The engine without a window, as the level solver, the benchmarks, the fuzz targets and the
// game's test fixtures run it.

#include <filesystem>

namespace app {

/// Registers every component type, keeps progress in a store in memory (nothing of it is kept),
/// turns the sound device off and reads resources from `assets` (empty: the game's own folder).
void setUpHeadlessEngine(const std::filesystem::path& assets = {});

}  // namespace app

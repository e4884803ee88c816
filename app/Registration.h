#pragma once
// The one place that lists every module's registration entry point. The game, the fuzz targets
// and headless tools call it so they all load scenes and prefabs with the same component types.

namespace app {

/// Registers every component type and resource loader of the engine and the game.
void registerAllComponents();
/// Gives the upgrade shop its rendered previews and troop pictures (the game itself; headless
/// runs and tests go without them).
void installRenderedPictures();

}  // namespace app

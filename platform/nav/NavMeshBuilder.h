#pragma once
// Bakes a tiled navmesh from a triangle soup with Recast. Tiles are independent, so they are built
// in parallel and added in tile order: the result does not depend on the thread count.

#include <cstdint>
#include <string>

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace platform {

/// What a navmesh is baked for: the agent's size and the voxel resolution. Lengths in world units.
struct NavBakeSettings {
  /// Horizontal voxel size; about a third of the agent radius keeps narrow gaps honest.
  float cellSize = 0.2f;
  /// Vertical voxel size; the mesh follows the ground to about this.
  float cellHeight = 0.1f;
  /// Tile edge length; rounded to a whole number of cells.
  float tileSize = 25.6f;
  /// The largest agent radius the mesh keeps away from walls and edges.
  float agentRadius = 0.5f;
  /// Minimum free height above walkable ground.
  float agentHeight = 2.0f;
  /// Highest step an agent walks up.
  float agentMaxClimb = 0.9f;
  /// Steepest walkable slope (degrees).
  float agentMaxSlopeDegrees = 45.0f;
  /// Islands smaller than this many cells across are dropped.
  int regionMinCells = 8;
  /// Regions smaller than this many cells across are merged into neighbours.
  int regionMergeCells = 20;
  /// Longest polygon edge along the border.
  float edgeMaxLength = 12.0f;
  /// How far (in cells) a simplified border may stray from the voxel border.
  float edgeMaxErrorCells = 1.3f;
  /// Spacing (in cells) of the height samples of the detail mesh.
  float detailSampleCells = 6.0f;
  /// How far (in cell heights) the detail mesh may stray from the voxel surface.
  float detailMaxErrorCells = 1.0f;
  /// Worker threads for the tiles; 0 takes the machine's core count (at most 8). Not hashed.
  int threads = 0;
};

/// Bakes navmeshes and names their input by a hash, so a bake can be cached.
class NavMeshBuilder {
 public:
  /// Bakes `geometry` with `settings`. Fails with a message on bad input or nothing walkable.
  static NavMeshResult bake(const NavGeometry& geometry, const NavBakeSettings& settings = {});
  /// Loads `cacheFile` when it holds a bake of the same input, otherwise bakes and writes it
  /// (a cache that cannot be written only costs the next load a bake). Empty path: bake only.
  static NavMeshResult bakeCached(const NavGeometry& geometry, const NavBakeSettings& settings,
                                  const std::string& cacheFile);
  /// 64-bit hash of the geometry and of every setting that changes the baked mesh.
  static uint64_t hash(const NavGeometry& geometry, const NavBakeSettings& settings);
};

}  // namespace platform

/*
 * Turns a triangle soup into a Detour navmesh, tile by tile, and hashes the input so the result
 * can be cached. A bake first validates its input, converts the settings to voxel units and sorts
 * the triangles into tile buckets. Worker threads then run the Recast steps on one bucket at a
 * time, each writing to its own result slot. Only after the threads have joined does the calling
 * thread look for errors and add the tiles to the mesh, which takes over their memory. The cached
 * entry point computes the hash first, tries the file, and falls back to a full bake.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Bumped whenever the bake pipeline changes its output, so old caches are refused.
constexpr uint64_t kPipelineVersion = 2;
// Six is also Detour's own limit on vertices per polygon; tile creation refuses more.
constexpr int kMaxVertsPerPoly = 6;
// Set on each polygon, because Detour's query filters skip polygons whose flags match none of the
// included ones.
constexpr unsigned short kWalkableFlag = 1;

// Recast logs into its context; keep the errors so the caller learns why a tile failed.
class BakeContext : public rcContext {
 public:
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* message, const int length) override {
    // Only the first error is kept, since later ones tend to follow from it. Warnings and progress
    // messages are dropped.
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(message, length);
  }
};

// Recast objects come from Recast's own allocator, so each type must go back through its matching
// free function; the overloads choose it at compile time.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, HeightfieldDeleter>;

// Has three outcomes: data set for a finished tile, error set for a failed one, and both empty for
// a tile with nothing to walk on, which is not a failure. The data pointer is raw, so its holder
// must free it or pass it on.
struct TileData {
  unsigned char* data = nullptr;  // dtAlloc'd; handed to the navmesh
  int size = 0;
  std::string error;
};

struct TileJob {
  const NavGeometry* geometry = nullptr;
  const rcConfig* config = nullptr;
  float tileWorld = 0.0f;
  int tilesX = 0;
};

// A running 64-bit hash that depends on the order of its input: the same values fed in another
// order give another result.
class Hasher {
 public:
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      mix(word);
    }
    // The last 0 to 7 bytes are padded with zeros, and their count goes into the top byte so that
    // padding and real zero bytes differ. For example, 12 bytes make one full word plus a 4-byte
    // tail tagged with 4.
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, size - i);
    mix(tail ^ (static_cast<uint64_t>(size - i) << 56));
  }
  template <class T>
  void value(const T& v) {
    // Hashes the raw bytes, so the type must have no padding, and 0.0 and -0.0 count as different
    // values.
    bytes(&v, sizeof v);
  }
  uint64_t finish() const {
    // Works on a copy of the state and spreads each bit over the whole result.
    uint64_t h = state_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
  }

 private:
  void mix(uint64_t word) {
    word *= 0x87c37b91114253d5ull;
    word = (word << 31) | (word >> 33);
    word *= 0x4cf5ad432745937full;
    state_ ^= word;
    state_ = ((state_ << 27) | (state_ >> 37)) * 5 + 0x52dce729;
  }
  uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

// Returns the first problem found, or an empty string when the bake may go on. It must run before
// the indices are used to look up vertices.
std::string validate(const NavGeometry& geometry, const NavBakeSettings& s) {
  if (geometry.indices.empty()) return "navmesh bake: the geometry has no triangles";
  if (geometry.indices.size() % 3 != 0) {
    return "navmesh bake: index count " + std::to_string(geometry.indices.size()) +
           " is not a multiple of 3";
  }
  for (size_t i = 0; i < geometry.indices.size(); ++i) {
    if (geometry.indices[i] >= geometry.vertices.size()) {
      return "navmesh bake: index " + std::to_string(i) + " is " +
             std::to_string(geometry.indices[i]) + " but there are only " +
             std::to_string(geometry.vertices.size()) + " vertices";
    }
  }
  // Vertices that no triangle uses are checked too, because the bounds are taken over all of them
  // and one bad number would spoil the tile grid.
  for (size_t i = 0; i < geometry.vertices.size(); ++i) {
    const glm::vec3& v = geometry.vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return "navmesh bake: vertex " + std::to_string(i) + " is not a finite number";
    }
  }
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(s.cellSize) || !positive(s.cellHeight)) {
    return "navmesh bake: cellSize and cellHeight must be greater than 0";
  }
  if (!positive(s.tileSize) || s.tileSize < 4.0f * s.cellSize) {
    return "navmesh bake: tileSize must be at least 4 cells";
  }
  // Written as !(x >= 0) rather than x < 0 so that NaN, which fails every comparison, is rejected
  // as well.
  if (!positive(s.agentHeight) || !(s.agentRadius >= 0.0f) || !(s.agentMaxClimb >= 0.0f)) {
    return "navmesh bake: agent height must be > 0, radius and climb >= 0";
  }
  if (!(s.agentMaxSlopeDegrees >= 0.0f && s.agentMaxSlopeDegrees < 90.0f)) {
    return "navmesh bake: agentMaxSlopeDegrees must be in [0, 90)";
  }
  return {};
}

rcConfig makeConfig(const NavBakeSettings& s, const float* bmin, const float* bmax) {
  rcConfig c{};
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentMaxSlopeDegrees;
  // Height and radius round up and climb rounds down, so rounding never grants the agent more than
  // it has. With the defaults, height 2.0 becomes 20 cells, climb 0.9 becomes 9, and radius 0.5
  // (2.5 cells) becomes 3.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
  c.maxSimplificationError = s.edgeMaxErrorCells;
  // Recast wants areas in cells, so the widths are squared: 8 cells across is an area of 64, and
  // 20 across is 400.
  c.minRegionArea = s.regionMinCells * s.regionMinCells;
  c.mergeRegionArea = s.regionMergeCells * s.regionMergeCells;
  c.maxVertsPerPoly = kMaxVertsPerPoly;
  c.tileSize = std::max(4, static_cast<int>(std::lround(s.tileSize / c.cs)));
  // The border lets a tile see the walls just outside it, so edges match across tiles.
  c.borderSize = c.walkableRadius + 3;
  // The grid covers the tile and a border on both sides. With the defaults that is 128 + 2 * 6 =
  // 140 cells.
  c.width = c.tileSize + 2 * c.borderSize;
  c.height = c.tileSize + 2 * c.borderSize;
  // Zero turns height sampling inside the polygons off; Recast accepts either 0 or at least 0.9
  // cells here.
  c.detailSampleDist = s.detailSampleCells < 0.9f ? 0.0f : c.cs * s.detailSampleCells;
  c.detailSampleMaxError = c.ch * s.detailMaxErrorCells;
  rcVcopy(c.bmin, bmin);
  rcVcopy(c.bmax, bmax);
  return c;
}

// Runs on several threads at once: it only reads the shared job and keeps all working data local,
// so it needs no lock.
TileData buildTile(const TileJob& job, int tx, int tz, const std::vector<uint32_t>& triangles) {
  TileData out;
  if (triangles.empty()) return out;
  const rcConfig& base = *job.config;
  // The shared config spans the whole area. This copy is narrowed in x and z to one tile and keeps
  // the full height range.
  rcConfig cfg = base;
  cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * job.tileWorld;
  cfg.bmin[2] = base.bmin[2] + static_cast<float>(tz) * job.tileWorld;
  cfg.bmax[0] = cfg.bmin[0] + job.tileWorld;
  cfg.bmax[2] = cfg.bmin[2] + job.tileWorld;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // The bounds must grow by the same border that the grid size already includes, or the cells
  // would not line up with the world. By default 25.6 + 2 * 1.2 = 28.0 units, which is 140 cells
  // of 0.2.
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  BakeContext ctx;
  auto fail = [&](const char* step) {
    out.error = "navmesh bake: tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") " +
                step + " failed" + (ctx.firstError.empty() ? "" : ": " + ctx.firstError);
    return out;
  };

  // Relies on glm::vec3 being three tightly packed floats. The whole vertex array is passed, so
  // the triangles keep their original indices.
  const auto* verts = reinterpret_cast<const float*>(job.geometry->vertices.data());
  const int vertCount = static_cast<int>(job.geometry->vertices.size());
  std::vector<int> tris;
  tris.reserve(triangles.size() * 3);
  for (uint32_t t : triangles) {
    for (int k = 0; k < 3; ++k)
      tris.push_back(static_cast<int>(job.geometry->indices[t * 3 + k]));
  }
  const int triCount = static_cast<int>(triangles.size());
  // Marking only raises triangles to walkable, so they must start as null. Steep and down-facing
  // ones stay null but are still rasterized, and so act as obstacles.
  std::vector<unsigned char> areas(triangles.size(), RC_NULL_AREA);

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch)) {
    return fail("heightfield allocation");
  }
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vertCount, tris.data(), triCount,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, vertCount, tris.data(), areas.data(), triCount, *solid,
                            cfg.walkableClimb)) {
    return fail("rasterization");
  }
  // The order matters: this filter makes low obstacles walkable and would undo the ledge filter's
  // work if it ran after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    return fail("compact heightfield");
  }
  // The compact form replaces the full heightfield, so freeing it here lowers the peak memory of
  // each worker.
  solid.reset();
  if (chf->spanCount == 0) return out;
  // Shrinks the walkable area by the agent's radius so that an agent's centre can use all of the
  // mesh. It must come before the distance field and regions, which are built from what remains.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  // Cells in the border are set aside here and yield no polygons, so neighbouring tiles do not
  // overlap.
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return fail("regions");
  }

  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    return fail("contours");
  }
  if (contours->nconts == 0) return out;

  RcPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) {
    return fail("polygon mesh");
  }
  RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail)) {
    return fail("detail mesh");
  }
  if (polys->npolys == 0) return out;
  // Vertex indices are 16 bits wide and 0xffff marks an unused slot. Checking here gives a clearer
  // message than the failure in tile creation.
  if (polys->nverts >= 0xffff) return fail("vertex limit (65535 per tile; use smaller tiles)");

  for (int i = 0; i < polys->npolys; ++i) {
    if (polys->areas[i] == RC_WALKABLE_AREA) polys->areas[i] = 0;
    polys->flags[i] = kWalkableFlag;
  }
  // Voxel tops lie up to one cell height above the ground (half on average), and Recast lifts the
  // detail samples by one more cell height. Lower both so agents stand on the ground, not above it.
  const float polyDrop = cfg.ch * 0.5f;
  for (int i = 0; i < detail->nverts; ++i)
    detail->verts[i * 3 + 1] -= polyDrop + cfg.ch;

  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // The cell counts are turned back into world units, so the tile carries the rounded sizes: a
  // radius of 0.5 is stored as 0.6 with the defaults.
  params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
  params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
  params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
  params.tileX = tx;
  // Detour's tile grid calls its second axis y; in the world it is z.
  params.tileY = tz;
  params.tileLayer = 0;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  // Polygon vertices are stored as cell offsets from the lower bound, so moving the bounds lowers
  // them all. Detail vertices are in world units and were lowered one by one above.
  params.bmin[1] -= polyDrop;
  params.bmax[1] -= polyDrop;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return fail("Detour tile creation");
  return out;
}

// The count includes the calling thread. A core count of 0, meaning unknown, ends up as 1. A
// requested count may exceed 8, but neither kind exceeds the number of tiles: 16 requested for 5
// tiles gives 5.
int workerCount(int requested, int tiles) {
  int n = requested > 0 ? requested
                        : std::min(8, static_cast<int>(std::thread::hardware_concurrency()));
  return std::clamp(n, 1, std::max(1, tiles));
}

}  // namespace

// A new setting that affects the mesh must be added here, or caches baked with its old value would
// still match. The array sizes are hashed ahead of their contents to keep the two arrays apart.
uint64_t NavMeshBuilder::hash(const NavGeometry& geometry, const NavBakeSettings& s) {
  Hasher h;
  h.value(kPipelineVersion);
  for (float v : {s.cellSize, s.cellHeight, s.tileSize, s.agentRadius, s.agentHeight,
                  s.agentMaxClimb, s.agentMaxSlopeDegrees, s.edgeMaxLength, s.edgeMaxErrorCells,
                  s.detailSampleCells, s.detailMaxErrorCells}) {
    h.value(v);
  }
  h.value(s.regionMinCells);
  h.value(s.regionMergeCells);
  h.value(static_cast<uint64_t>(geometry.vertices.size()));
  h.bytes(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
  h.value(static_cast<uint64_t>(geometry.indices.size()));
  h.bytes(geometry.indices.data(), geometry.indices.size() * sizeof(uint32_t));
  return h.finish();
}

NavMeshResult NavMeshBuilder::bake(const NavGeometry& geometry, const NavBakeSettings& settings) {
  if (std::string error = validate(geometry, settings); !error.empty()) return {nullptr, error};

  float bmin[3], bmax[3];
  rcCalcBounds(reinterpret_cast<const float*>(geometry.vertices.data()),
               static_cast<int>(geometry.vertices.size()), bmin, bmax);
  const rcConfig config = makeConfig(settings, bmin, bmax);
  int gridW = 0, gridH = 0;
  rcCalcGridSize(bmin, bmax, config.cs, &gridW, &gridH);
  // Division rounded up: 300 cells with 128 per tile give 3 tiles. Geometry with no extent along
  // an axis still gets one.
  const int tilesX = std::max(1, (gridW + config.tileSize - 1) / config.tileSize);
  const int tilesZ = std::max(1, (gridH + config.tileSize - 1) / config.tileSize);
  // Taken from the rounded cell count, not from the setting, so tile edges fall exactly on cell
  // edges.
  const float tileWorld = static_cast<float>(config.tileSize) * config.cs;

  // Detour packs tile and polygon indices into a 32-bit reference (22 bits after the salt).
  int tileBits = 0;
  // Finds the fewest bits that can number all tiles: 6 tiles need 3 bits, which leaves 22 - 3 = 19
  // bits for polygons.
  while ((1 << tileBits) < tilesX * tilesZ)
    ++tileBits;
  if (tileBits > 14) {
    return {nullptr, "navmesh bake: " + std::to_string(tilesX * tilesZ) +
                         " tiles exceed the limit of 16384; raise tileSize"};
  }
  const int polyBits = 22 - tileBits;

  // Bucket the triangles by the tiles (with their borders) their bounds overlap.
  std::vector<std::vector<uint32_t>> buckets(static_cast<size_t>(tilesX * tilesZ));
  const float border = static_cast<float>(config.borderSize) * config.cs;
  // Widens the span by the border so a tile also gets triangles just outside it. With 25.6-unit
  // tiles and a 1.2 border, a triangle from 26 to 27 starts at floor(24.8 / 25.6) = 0 and so lands
  // in tiles 0 and 1. The clamp catches spans that the border pushes off the grid.
  auto tileRange = [&](float lo, float hi, float origin, int count) {
    const int a = static_cast<int>(std::floor((lo - origin - border) / tileWorld));
    const int b = static_cast<int>(std::floor((hi - origin + border) / tileWorld));
    return std::pair{std::clamp(a, 0, count - 1), std::clamp(b, 0, count - 1)};
  };
  for (uint32_t t = 0; t < geometry.triangleCount(); ++t) {
    const glm::vec3& a = geometry.vertices[geometry.indices[t * 3]];
    const glm::vec3& b = geometry.vertices[geometry.indices[t * 3 + 1]];
    const glm::vec3& c = geometry.vertices[geometry.indices[t * 3 + 2]];
    const auto [x0, x1] =
        tileRange(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), bmin[0], tilesX);
    const auto [z0, z1] =
        tileRange(std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z}), bmin[2], tilesZ);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x)
        buckets[static_cast<size_t>(z * tilesX + x)].push_back(t);
    }
  }

  const TileJob job{&geometry, &config, tileWorld, tilesX};
  // Sized before the threads start and never resized, so each worker can write its own element
  // without a lock.
  std::vector<TileData> tiles(buckets.size());
  std::atomic<int> next{0};
  auto worker = [&] {
    // The atomic counter hands out each index once, and a thread that finishes a cheap tile simply
    // takes the next.
    for (int i = next++; i < static_cast<int>(tiles.size()); i = next++) {
      tiles[static_cast<size_t>(i)] = buildTile(job, i % tilesX, i / tilesX, buckets[i]);
    }
  };
  {
    // The threads join when this scope ends, so all tiles are complete before the code below reads
    // them.
    std::vector<std::jthread> threads;
    const int count = workerCount(settings.threads, static_cast<int>(tiles.size()));
    for (int i = 1; i < count; ++i)
      threads.emplace_back(worker);
    worker();
  }

  // Freeing null does nothing, so this also suits empty tiles and those already handed to the
  // mesh.
  auto freeTiles = [&] {
    for (TileData& t : tiles)
      dtFree(t.data);
  };
  // Searching in tile order reports the same error however the threads were scheduled.
  for (const TileData& t : tiles) {
    if (!t.error.empty()) {
      std::string error = t.error;
      freeTiles();
      return {nullptr, error};
    }
  }

  dtNavMesh* mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  rcVcopy(params.orig, bmin);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    freeTiles();
    return {nullptr, "navmesh bake: out of memory creating the navmesh"};
  }
  int polygons = 0;
  for (TileData& t : tiles) {
    if (!t.data) continue;
    const auto* header = reinterpret_cast<const dtMeshHeader*>(t.data);
    polygons += header->polyCount;
    // With this flag the mesh frees the data itself, but only once the tile is added. After a
    // failure the block still belongs to this function, so both the mesh and the remaining tiles
    // are released.
    if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFreeNavMesh(mesh);
      freeTiles();
      return {nullptr,
              "navmesh bake: a tile does not fit the navmesh (too many polygons per tile; "
              "use smaller tiles)"};
    }
    t.data = nullptr;  // owned by the mesh now
  }
  // No tile data needs freeing here, because each pointer is null by now.
  if (polygons == 0) {
    dtFreeNavMesh(mesh);
    return {nullptr, "navmesh bake: nothing is walkable (no up-facing ground flatter than " +
                         std::to_string(settings.agentMaxSlopeDegrees) +
                         " degrees with room for the agent's height and radius)"};
  }
  return NavMesh::wrap(mesh, hash(geometry, settings));
}

NavMeshResult NavMeshBuilder::bakeCached(const NavGeometry& geometry,
                                         const NavBakeSettings& settings,
                                         const std::string& cacheFile) {
  const uint64_t sourceHash = hash(geometry, settings);
  if (!cacheFile.empty() && std::filesystem::exists(cacheFile)) {
    NavMeshResult cached = NavMesh::load(cacheFile, sourceHash);
    // A file that is refused or unreadable is not reported; the bake below replaces it.
    if (cached.ok()) return cached;
  }
  NavMeshResult baked = bake(geometry, settings);
  // The save error is dropped on purpose, as the mesh in memory is usable either way.
  if (baked.ok() && !cacheFile.empty()) (void)baked.mesh->save(cacheFile);
  return baked;
}

}  // namespace platform

/*
 * Owns a Detour navmesh together with a query on it, answers nearest-point and size questions, and
 * stores the mesh in a cache file. The file is a header followed by size-prefixed blobs of tile
 * data; load() checks the header, rebuilds the mesh tile by tile and hands it to wrap(), which
 * adds the query. Failures come back as text, with a null mesh where a mesh was asked for.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kFileMagic = 0x4d4e4649;  // "IFNM"
// Raise this whenever FileHeader or the tile records change, so that load() refuses older files
// instead of misreading them.
constexpr uint32_t kFileVersion = 1;

// Written and read as raw memory, so field order, types and padding are part of the file format.
struct FileHeader {
  uint32_t magic;
  uint32_t version;
  uint64_t sourceHash;
  dtNavMeshParams params;
  uint32_t tileCount;
};

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

NavMesh::NavMesh(dtNavMesh* mesh, uint64_t sourceHash) : mesh_(mesh), sourceHash_(sourceHash) {
  // Starts inverted so the first tile replaces both corners; if no slot holds a tile, lo.x stays
  // above hi.x and the bounds members are left alone.
  glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
  for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
    // The cast picks Detour's public const getTile(); the non-const overload is private.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
    if (!tile->header) continue;
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], tile->header->bmin[k]);
      hi[k] = std::max(hi[k], tile->header->bmax[k]);
    }
  }
  if (lo.x <= hi.x) {
    boundsMin_ = lo;
    boundsMax_ = hi;
  }
}

// Takes ownership of `mesh` at once: if the query cannot be made, dropping `result` frees the mesh
// too, so callers must not free it after a failure.
NavMeshResult NavMesh::wrap(dtNavMesh* mesh, uint64_t sourceHash) {
  std::shared_ptr<NavMesh> result(new NavMesh(mesh, sourceHash));
  result->query_ = dtAllocNavMeshQuery();
  // The shared query only answers node-free reads (nearest polygon, heights); a small pool
  // suffices.
  if (!result->query_ || dtStatusFailed(result->query_->init(mesh, 64))) {
    return {nullptr, "navmesh: out of memory creating its query"};
  }
  return {std::move(result), {}};
}

NavMesh::~NavMesh() {
  // The query holds a pointer to the mesh, so it goes first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

int NavMesh::tileCount() const {
  int count = 0;
  for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
    // Unused slots have no header, and tiles without polygons are not counted either.
    if (tile->header && tile->header->polyCount > 0) ++count;
  }
  return count;
}

int NavMesh::polygonCount() const {
  int count = 0;
  for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
    if (tile->header) count += tile->header->polyCount;
  }
  return count;
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& point,
                                               const glm::vec3& halfExtents) const {
  dtQueryFilter filter;
  dtPolyRef ref = 0;
  glm::vec3 nearest(0.0f);
  // Detour reports success even when the search box holds no polygon, leaving ref at 0, so the
  // status alone is not enough.
  if (dtStatusFailed(
          query_->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, &nearest.x)) ||
      ref == 0) {
    return std::nullopt;
  }
  return nearest;
}

// Returns an empty string on success, otherwise the error text.
std::string NavMesh::save(const std::string& path) const {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "navmesh: cannot write cache file " + path + ": " + std::strerror(errno);

  // Gathered first because the header, which precedes the tiles, needs their count.
  std::vector<const dtMeshTile*> tiles;
  for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
    if (tile->header && tile->dataSize > 0) tiles.push_back(tile);
  }
  FileHeader header{};
  header.magic = kFileMagic;
  header.version = kFileVersion;
  header.sourceHash = sourceHash_;
  header.params = *mesh_->getParams();
  header.tileCount = static_cast<uint32_t>(tiles.size());
  bool written = std::fwrite(&header, sizeof header, 1, file.get()) == 1;
  for (const dtMeshTile* tile : tiles) {
    const auto size = static_cast<uint32_t>(tile->dataSize);
    // Once a write fails, `written` stays false and the remaining tiles are skipped.
    written = written && std::fwrite(&size, sizeof size, 1, file.get()) == 1 &&
              std::fwrite(tile->data, 1, size, file.get()) == size;
  }
  // Flushing brings out errors on buffered data here; FileCloser ignores what fclose returns.
  if (!written || std::fflush(file.get()) != 0) {
    return "navmesh: writing cache file " + path + " failed (disk full?)";
  }
  return {};
}

NavMeshResult NavMesh::load(const std::string& path, uint64_t expectedHash) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file)
    return {nullptr, "navmesh: cannot open cache file " + path + ": " + std::strerror(errno)};

  FileHeader header{};
  if (std::fread(&header, sizeof header, 1, file.get()) != 1 || header.magic != kFileMagic) {
    return {nullptr, "navmesh: " + path + " is not a navmesh cache file"};
  }
  if (header.version != kFileVersion) {
    return {nullptr, "navmesh: " + path + " has format version " + std::to_string(header.version) +
                         ", expected " + std::to_string(kFileVersion) + "; bake again"};
  }
  // An expectedHash of 0 accepts a file baked from any source.
  if (expectedHash != 0 && header.sourceHash != expectedHash) {
    return {nullptr, "navmesh: " + path + " was baked from other geometry or settings; bake again"};
  }

  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&header.params))) {
    dtFreeNavMesh(mesh);
    return {nullptr, "navmesh: " + path + " holds invalid mesh parameters"};
  }
  for (uint32_t i = 0; i < header.tileCount; ++i) {
    uint32_t size = 0;
    // The upper limit of 1 GiB rejects damaged sizes before allocating and keeps the cast to int
    // below from overflowing.
    if (std::fread(&size, sizeof size, 1, file.get()) != 1 || size == 0 || size > (1u << 30)) {
      dtFreeNavMesh(mesh);
      return {nullptr, "navmesh: " + path + " is truncated at tile " + std::to_string(i)};
    }
    // Allocated with dtAlloc because, under DT_TILE_FREE_DATA, the mesh later releases the block
    // with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data || std::fread(data, 1, size, file.get()) != size ||
        dtStatusFailed(
            mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      // The mesh owns the block only once addTile succeeds, so on failure it is still ours to
      // free.
      dtFree(data);
      dtFreeNavMesh(mesh);
      return {nullptr, "navmesh: " + path + " has a broken tile " + std::to_string(i)};
    }
  }
  // Passes on the file's own hash, so it survives a later save() even when expectedHash was 0.
  return wrap(mesh, header.sourceHash);
}

}  // namespace platform

#pragma once
// The navigation of one scene: the navmesh baked from the scene's walkable ground and the crowd of
// its enabled NavMeshAgents. Once per frame (afterUpdate) it applies the agents' changed fields,
// advances the crowd by the frame's game time and writes positions and headings to the transforms.
//
// Walkable ground is every active object tagged "Battle ground": its Terrain and its enabled solid
// BoxColliders (turned and scaled with the object; their tops are walkable). The bake
// happens when the first agent awakes (or when ensureMesh() is called, e.g. on scene load) and
// again whenever the set of ground objects changes; bakes are cached by the hash of their input, in
// memory and as files in the cache directory, so loading a battle again costs no bake. Agents stand
// on the terrain surface (the rendered ground), not on the navmesh's approximation of it.
//
// Created by the first NavMeshAgent that awakes in a scene.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"
#include "platform/nav/NavAgentHandle.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshBuilder.h"

namespace platform {

class JobSystem;
class NavMesh;
class NavMeshAgent;
class Scene;
class Transform;

/// Owns a scene's navmesh and crowd and keeps the agents' transforms in step with it.
class NavSystem : public SceneSystem {
 public:
  /// Tag of the objects whose Terrain is walkable ground.
  static constexpr const char* kGroundTag = "Battle ground";
  /// Longest crowd update of one frame (seconds); longer frames walk in slow motion, not through
  /// each other.
  static constexpr float kMaxStepSeconds = 0.1f;

  /// No mesh and no agents yet for `scene`.
  explicit NavSystem(Scene& scene);
  ~NavSystem() override;
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  /// Applies field changes, advances the crowd by `deltaTime` game seconds (clamped to
  /// kMaxStepSeconds; nothing moves at 0) and writes the agents' poses to their transforms.
  void afterUpdate(float deltaTime) override;

  /// Bakes (or takes from the caches) the navmesh of the current ground unless the mesh already
  /// fits it; agents are moved onto a new mesh at their objects' positions. Returns whether there
  /// is a mesh.
  bool ensureMesh();
  /// Bake settings of the next bake (change them before the first agent awakes).
  NavBakeSettings bakeSettings;
  /// Crowd settings of the next crowd.
  NavCrowdSettings crowdSettings;

  /// The navmesh, or nullptr while the scene has no walkable ground.
  const NavMesh* mesh() const { return mesh_.get(); }
  /// The crowd, or nullptr while there is no mesh.
  NavCrowd* crowd() { return crowd_.get(); }
  /// Number of enabled agents (in the crowd or waiting for a mesh).
  int agentCount() const { return static_cast<int>(entries_.size()); }
  /// World height of the ground under the navmesh point (x, meshHeight, z): the highest terrain
  /// or box top under (x, z) that an agent at meshHeight can stand on (at most a climb above
  /// it), else `meshHeight`. The navmesh only approximates steps, so near a box's edge it may
  /// put the agent on the terrain inside the box or on the box beside it.
  float groundHeight(float x, float z, float meshHeight) const;

  /// Where bakes are cached as files: $XDG_CACHE_HOME/ironfield/nav, else ~/.cache/ironfield/nav.
  static std::string defaultCacheDirectory();
  /// Overrides the cache directory for every scene; an empty path keeps bakes in memory only.
  static void setCacheDirectory(const std::string& directory);
  /// The cache directory in use (empty: no file cache).
  static std::string cacheDirectory();
  /// Forgets the bakes kept in memory (the files stay).
  static void clearMemoryCache();
  /// Threads the crowds of scenes created from now on run their per-agent work on (nullptr: the
  /// caller's thread only, the default). Positions are the same on any number of threads. The
  /// pool must outlive those scenes, and their crowds update one at a time.
  static void setJobSystem(JobSystem* jobs);
  /// The pool set by setJobSystem, or nullptr.
  static JobSystem* jobSystem();

 private:
  friend class NavMeshAgent;

  // One enabled agent; NavMeshAgent::slot_ is its index.
  struct Entry {
    NavMeshAgent* agent;
    Transform* transform;
    NavAgentHandle handle;  // null while there is no crowd
    NavAgentParams applied;
    bool appliedStopped;
    bool hasForwarded;  // a destination was passed to the crowd
    Vec3 forwarded;     // the destination last passed to the crowd
    Vec3 written;       // transform position as last written or taken over (world)
    bool grounded;      // `written` was put on the ground by the system
    uint8_t changes;    // what changed since the last update (k... bits), while afterUpdate runs
  };
  // A terrain's heights, copied at bake time so sampling costs no lookups.
  struct HeightField {
    Vec3 corner;  // world position of sample (0, 0) at height 0 of the samples
    Vec2 spacing;
    Vec2 invSpacing;
    int resolution;
    std::vector<float> samples;
  };

  // A walkable box of the ground, as baked: its local bounds and the way into its local space.
  struct GroundBox {
    Mat4 worldToLocal;
    Vec3 lo, hi;
  };

  // The turn limit of the last angular speed seen in a frame (agents mostly share one).
  struct Turn {
    float angularSpeed = -1.0f;
    float cosMax = 1.0f;
  };

  void attach(NavMeshAgent& agent);
  void warnIfAgentsHaveNoGround();
  void detach(NavMeshAgent& agent);
  void destinationSet(NavMeshAgent& agent);
  void pathReset(NavMeshAgent& agent);
  // Puts an entry's agent into the current crowd at its object's position.
  void addToCrowd(Entry& entry);
  void forward(Entry& entry, const Vec3& destination);
  void readBack(Entry& entry, float step, Turn& turn);
  // Asks the cache for the entry's component fields and transform (see the loops over entries_).
  static void prefetch(const Entry& entry);
  // Calls visit(entry) for entries_[begin, end), asking for the entries a few places ahead.
  template <class Visit>
  void walk(size_t begin, size_t end, Visit&& visit);
  // What game code changed of an entry since the last update (reads only the entry, its
  // component and its transform), and passing those changes on to the crowd.
  static constexpr uint8_t kParamsChanged = 1, kStoppedChanged = 2, kMovedByCode = 4;
  static constexpr uint8_t kLookHere = 8;  // not looked at yet: changesOf on the main thread
  static uint8_t changesOf(const Entry& entry);
  void apply(Entry& entry, uint8_t changes);

  Scene& scene_;
  std::shared_ptr<const NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;
  std::vector<Entry> entries_;
  std::vector<HeightField> heightFields_;
  std::vector<GroundBox> groundBoxes_;
  uint64_t groundVersion_ = 0;  // tag version of the ground the mesh was made for
  bool groundChecked_ = false;
  uint64_t bakeHash_ = 0;    // hash of the bake input of mesh_
  std::vector<Turn> turns_;  // one per job slot while poses are written on the crowd's threads
  bool warnedNoGround_ = false;
};

}  // namespace platform

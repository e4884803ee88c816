#pragma once
// Capsules and spheres that code moves (units, their weapons, arrows stuck in them), kept out of
// Bullet in a hash grid over x and z. Bullet would keep each of them awake, update its bounds twice
// a step and pair it with its neighbours in its broadphase; here a body is a segment and a radius,
// and one pass over the grid after the poses changed answers every question the battle asks:
// which pairs touch (collide), which bodies a moving sphere crosses (sweep, for arrows in flight)
// and which body a ray meets first (raycast).
//
// Contacts follow the world's rules: a pair begins when the shapes overlap and stays touching while
// they are within 0.01 units; pairs on layers that do not meet and pairs of two passive bodies make
// none. Everything is visited in body order, so the same calls give the same results.
//
// No scene types: PhysicsSystem maps bodies back to colliders through their userId.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/BodyId.h"

namespace platform {

/// What a body of the grid is, in its own space (start from the defaults).
struct GridBodyDef {
  /// Shape centre in body space, world units.
  glm::vec3 center{0.0f};
  /// Half the length of the capsule's inner segment along body y, world units (0: a sphere).
  float halfLength = 0.0f;
  /// Radius, world units.
  float radius = 0.5f;
  /// Collision layer 0..31.
  uint32_t layer = 0;
  /// Caller's id, handed back in contacts and hits.
  uint64_t userId = 0;
  /// Two passive bodies never make contacts.
  bool passive = false;
  /// Reported as an overlap only (the caller's trigger flag, carried into contacts).
  bool trigger = false;
};

/// Two grid bodies that began touching in the last collide().
struct GridContact {
  /// First body (the lower slot).
  BodyId bodyA;
  /// Second body.
  BodyId bodyB;
  /// Either body is a trigger.
  bool trigger = false;
  /// Contact point on the surface of bodyB, world units.
  glm::vec3 point{0.0f};
  /// Unit normal on bodyB, pointing from bodyB towards bodyA.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

/// A body met by a sweep or a ray.
struct GridHit {
  /// The body met.
  BodyId body;
  /// Along the path: 0 at its start, 1 at its end (a ray: the distance in world units).
  float fraction = 0.0f;
  /// Point on the body's surface, world units.
  glm::vec3 point{0.0f};
  /// Unit surface normal there, pointing out of the body.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  /// For a sweep: the pair did not touch at the previous sweep of the same sweeper.
  bool begins = false;
};

/// Hash grid of capsules and spheres with contacts, sweeps and rays.
class ContactGrid {
 public:
  /// Bit b of layerMasks[a]: layers a and b meet.
  using LayerMasks = std::array<uint32_t, 32>;

  /// An empty grid whose cells are `cellSize` world units across x and z.
  explicit ContactGrid(float cellSize = 2.0f);

  /// Adds a body at a pose; returns its id.
  BodyId add(const GridBodyDef& def, glm::vec3 position, glm::quat rotation);
  /// Removes a body; its id becomes stale. False for a stale id.
  bool remove(BodyId id);
  /// Moves a body (seen by the next collide, sweep or raycast).
  bool setPose(BodyId id, glm::vec3 position, glm::quat rotation);
  /// Changes the size of a body in place, so its contacts go on (a scale that changed).
  bool setShape(BodyId id, float halfLength, glm::vec3 center, float radius);
  /// True while id names a live body.
  bool isValid(BodyId id) const;
  /// The body's userId, or nothing for a stale id.
  std::optional<uint64_t> userId(BodyId id) const;
  /// Number of live bodies.
  size_t size() const { return live_; }

  /// Finds the pairs touching now; returns those that did not touch at the last call, in pair
  /// order.
  const std::vector<GridContact>& collide(const LayerMasks& layerMasks);
  /// Counts a pair as touching already, so the next collide() does not begin it (a body that moved
  /// into the grid while it touched the other one).
  void assumeTouching(BodyId a, BodyId b);

  /// Every body that a sphere of `radius` meets on its way from `from` to `to` (also when it does
  /// not move, and from 0 when it starts inside), on layers in `layerMask`, in path order.
  /// `sweeper` names the moving body, so that a pair touching at its last sweep does not begin
  /// again; call endSweeps() once all sweeps of a step are done.
  void sweep(uint64_t sweeper, glm::vec3 from, glm::vec3 to, float radius, uint32_t layerMask,
             std::vector<GridHit>& hits);
  /// Ends a step's sweeps: their pairs are the ones touching at the next step's.
  void endSweeps();

  /// The first body a ray meets within maxDistance on layers in layerMask; a body the ray starts in
  /// is not met. GridHit::fraction is the distance.
  std::optional<GridHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                 uint32_t layerMask) const;

 private:
  struct Body {
    glm::vec3 center{0.0f};
    glm::vec3 a{0.0f}, b{0.0f};    // segment ends, world units
    glm::vec3 lo{0.0f}, hi{0.0f};  // bounds, inflated by the touching distance
    float halfLength = 0.0f;
    float radius = 0.0f;
    uint64_t userId = 0;
    uint32_t layer = 0;
    uint32_t generation = 1;  // never 0
    bool passive = false;
    bool trigger = false;
    bool live = false;
  };
  struct Item {
    int32_t x, z;  // cell
    uint32_t body;
  };
  struct PairKey {
    uint64_t a, b;
    auto operator<=>(const PairKey&) const = default;
  };

  Body* resolve(BodyId id);
  const Body* resolve(BodyId id) const;
  BodyId idOf(uint32_t index) const { return BodyId{index, bodies_[index].generation}; }
  static uint64_t packed(BodyId id) { return (uint64_t(id.index) << 32) | id.generation; }
  void place(Body& body, glm::vec3 position, glm::quat rotation);
  // Sorts the bodies into their cells when a body moved since the last time.
  void build() const;
  uint32_t bucketOf(int32_t x, int32_t z) const {
    return ((uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u)) & bucketMask_;
  }
  // Cell coordinate of v, clamped so that a body far away cannot overflow it.
  int32_t cell(float v) const {
    const float c = std::floor(v * inverseCellSize_);
    return int32_t(c >= -1.0e6f ? (c <= 1.0e6f ? c : 1.0e6f) : -1.0e6f);  // NaN: the low end
  }
  // Calls f(item index range) for the items of cell (x, z).
  template <class F>
  void forCell(int32_t x, int32_t z, F&& f) const;

  float cellSize_;
  float inverseCellSize_;
  std::vector<Body> bodies_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;

  // Cells, rebuilt lazily: items sorted by bucket, bucketStart_[k]..bucketStart_[k + 1].
  mutable bool dirty_ = true;
  mutable std::vector<Item> items_;
  mutable std::vector<Item> scratch_;
  mutable std::vector<uint32_t> bucketStart_;
  mutable std::vector<uint32_t> large_;  // bodies spanning too many cells, tested by every query
  mutable uint32_t bucketMask_ = 0;
  mutable glm::vec3 lo_{0.0f}, hi_{0.0f};  // bounds of every body, inflated
  mutable std::vector<uint32_t> candidates_;

  std::vector<PairKey> touching_;  // sorted, after the last collide()
  std::vector<PairKey> now_;
  std::vector<GridContact> begins_;
  std::vector<PairKey> sweptTouching_;  // (sweeper, body), sorted, after the last endSweeps()
  std::vector<PairKey> sweptNow_;
};

}  // namespace platform

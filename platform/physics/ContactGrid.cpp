/*
 * Keeps capsules and spheres as world-space segments with a radius and finds contacts, sweep hits
 * and ray hits among them through hashed x-z cells. Changing a body updates its segment and marks
 * the grid dirty; the next query calls build(), which sorts live bodies into cells or, when they
 * span too many, into large_. collide() compares its pairs with touching_ from the call before,
 * and sweep() does the same with sweptTouching_, which endSweeps() replaces. Even the const
 * raycast() may rebuild the shared buffers, so calls on one grid must not overlap between threads.
 */
#include "platform/physics/ContactGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace platform {
namespace {

// A pair that touched goes on touching while this close (world units), as in the Bullet world.
constexpr float kStayTouchingDistance = 0.01f;
// A body over more cells than this sits in a list that every query visits.
constexpr int32_t kMaxCellsPerBody = 64;
constexpr float kInf = std::numeric_limits<float>::infinity();

glm::vec3 closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float dd = glm::dot(ab, ab);
  // A sphere's segment has no length, so its one point is the answer and the division by dd is
  // avoided.
  if (dd <= 1e-12f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / dd, 0.0f, 1.0f);
  return a + ab * t;
}

// Closest points c1 on segment p1q1 and c2 on segment p2q2.
void closestBetweenSegments(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, glm::vec3& c1,
                            glm::vec3& c2) {
  // Minimises the distance between p1 + s·d1 and p2 + t·d2: s is solved first, t follows from s,
  // and if t has to be clamped, s is solved again for that end. Segments shorter than about 1e-6
  // units count as points, so a and e are never divisors near zero.
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  constexpr float kEps = 1e-12f;
  float s = 0.0f;
  float t = 0.0f;
  if (a <= kEps && e <= kEps) {
    c1 = p1;
    c2 = p2;
    return;
  }
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // denom nears zero for parallel segments, where many pairs of points can be equally close; s
      // then starts at 0 and the steps below settle t.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Earliest t in [0, 1] at which p + t·d reaches distance `radius` of segment ab, for a point that
// starts farther away; infinity when it never does.
float firstEntry(glm::vec3 p, glm::vec3 d, glm::vec3 a, glm::vec3 b, float radius) {
  float best = kInf;
  const float nn = glm::dot(d, d);
  // A path without length enters nothing; the callers handle an overlap at the start themselves.
  if (nn <= 1e-20f) return best;
  auto sphere = [&](glm::vec3 centre) {
    const glm::vec3 m = p - centre;
    // Solves |m + t·d|² = radius² with half the linear term; the smaller root is the entry. With
    // radius 0.5, a centre 5 ahead and d 10 long: bq = -50, nn = 100, c = 24.75, disc = 25, so t =
    // (50 - 5) / 100 = 0.45.
    const float bq = glm::dot(m, d);
    const float c = glm::dot(m, m) - radius * radius;
    const float disc = bq * bq - nn * c;
    if (disc < 0.0f) return;
    const float t = (-bq - std::sqrt(disc)) / nn;
    if (t >= 0.0f && t <= 1.0f) best = std::min(best, t);
  };
  const glm::vec3 ab = b - a;
  const float dd = glm::dot(ab, ab);
  if (dd > 1e-12f) {
    // The side of the cylinder around the segment.
    const glm::vec3 m = p - a;
    const float md = glm::dot(m, ab);
    const float nd = glm::dot(d, ab);
    const float mn = glm::dot(m, d);
    const float qa = dd * nn - nd * nd;
    // A path nearly parallel to the axis makes qa vanish. Starting outside, it can only come in
    // through an end sphere, so the side is left out.
    if (qa > 1e-9f * dd * nn) {
      const float qb = dd * mn - nd * md;
      const float qc = dd * (glm::dot(m, m) - radius * radius) - md * md;
      const float disc = qb * qb - qa * qc;
      if (disc >= 0.0f) {
        const float t = (-qb - std::sqrt(disc)) / qa;
        // s is the hit's place along ab scaled by dd, so 0..dd means between the ends; beyond them
        // the spheres decide.
        const float s = md + t * nd;
        if (t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= dd) best = std::min(best, t);
      }
    }
    sphere(b);
  }
  sphere(a);
  return best;
}

glm::vec3 outward(glm::vec3 from, glm::vec3 to) {
  const glm::vec3 d = to - from;
  const float length = glm::length(d);
  // Centres on one line: any direction across it will do, this one is fixed.
  return length > 1e-6f ? d / length : glm::vec3(1.0f, 0.0f, 0.0f);
}

}  // namespace

// A zero, negative or NaN size falls back to 2. cellSize_ must stay declared before
// inverseCellSize_, which is computed from it.
ContactGrid::ContactGrid(float cellSize)
    : cellSize_(cellSize > 0.0f ? cellSize : 2.0f), inverseCellSize_(1.0f / cellSize_) {}

ContactGrid::Body* ContactGrid::resolve(BodyId id) {
  if (id.isNull() || id.index >= bodies_.size()) return nullptr;
  Body& body = bodies_[id.index];
  // The generation check makes an id kept after remove() fail even when its slot holds a new body.
  return body.live && body.generation == id.generation ? &body : nullptr;
}

const ContactGrid::Body* ContactGrid::resolve(BodyId id) const {
  return const_cast<ContactGrid*>(this)->resolve(id);
}

void ContactGrid::place(Body& body, glm::vec3 position, glm::quat rotation) {
  const glm::vec3 centre = position + rotation * body.center;
  const glm::vec3 axis = rotation * glm::vec3(0.0f, body.halfLength, 0.0f);
  body.a = centre - axis;
  body.b = centre + axis;
  // Upright at the origin with radius 0.5 and halfLength 0.5, the segment runs from y -0.5 to 0.5
  // and the box from -1.01 to 1.01. Without the extra 0.01, the box test could drop pairs that
  // should stay touching.
  const glm::vec3 reach(body.radius + kStayTouchingDistance);
  body.lo = glm::min(body.a, body.b) - reach;
  body.hi = glm::max(body.a, body.b) + reach;
  dirty_ = true;
}

BodyId ContactGrid::add(const GridBodyDef& def, glm::vec3 position, glm::quat rotation) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(bodies_.size());
    bodies_.emplace_back();
  }
  // Everything but the generation is overwritten, so a reused slot keeps the number remove()
  // advanced and older ids stay stale.
  Body& body = bodies_[index];
  body.center = def.center;
  body.halfLength = std::max(0.0f, def.halfLength);
  body.radius = std::max(0.0f, def.radius);
  body.userId = def.userId;
  // Keeps the layer within 0..31 (33 becomes 1), as it indexes the 32 masks and serves as a shift
  // count.
  body.layer = def.layer & 31u;
  body.passive = def.passive;
  body.trigger = def.trigger;
  body.live = true;
  place(body, position, rotation);
  ++live_;
  return idOf(index);
}

bool ContactGrid::remove(BodyId id) {
  Body* body = resolve(id);
  if (!body) return false;
  body->live = false;
  // Wraps to 1 instead of 0, as a generation is never 0.
  body->generation = body->generation == UINT32_MAX ? 1 : body->generation + 1;
  free_.push_back(id.index);
  --live_;
  // Its pairs drop out of the touching lists at the next collide and endSweeps: the old id never
  // comes back.
  dirty_ = true;
  return true;
}

bool ContactGrid::setPose(BodyId id, glm::vec3 position, glm::quat rotation) {
  Body* body = resolve(id);
  if (!body) return false;
  place(*body, position, rotation);
  return true;
}

bool ContactGrid::setShape(BodyId id, float halfLength, glm::vec3 center, float radius) {
  // Slot and generation stay as they are, so the pair keys in touching_ and sweptTouching_ still
  // match after the resize.
  Body* body = resolve(id);
  if (!body) return false;
  // Recover the pose from the segment: the centre and the axis direction are what place() needs.
  const glm::vec3 oldCentre = (body->a + body->b) * 0.5f;
  const glm::vec3 axis = body->b - body->a;
  body->halfLength = std::max(0.0f, halfLength);
  body->radius = std::max(0.0f, radius);
  const glm::vec3 up = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
  const glm::vec3 centre = oldCentre - body->center + center;
  body->center = center;
  body->a = centre - up * body->halfLength;
  body->b = centre + up * body->halfLength;
  const glm::vec3 reach(body->radius + kStayTouchingDistance);
  body->lo = glm::min(body->a, body->b) - reach;
  body->hi = glm::max(body->a, body->b) + reach;
  dirty_ = true;
  return true;
}

bool ContactGrid::isValid(BodyId id) const {
  return resolve(id) != nullptr;
}

std::optional<uint64_t> ContactGrid::userId(BodyId id) const {
  const Body* body = resolve(id);
  if (!body) return std::nullopt;
  return body->userId;
}

void ContactGrid::build() const {
  if (!dirty_) return;
  dirty_ = false;
  scratch_.clear();
  large_.clear();
  // Starts inside out, so the first live body sets both corners. With no live body it stays that
  // way, and sweep() then gets an empty cell range.
  lo_ = glm::vec3(kInf);
  hi_ = glm::vec3(-kInf);
  for (uint32_t index = 0; index < bodies_.size(); ++index) {
    const Body& body = bodies_[index];
    if (!body.live) continue;
    lo_ = glm::min(lo_, body.lo);
    hi_ = glm::max(hi_, body.hi);
    const int32_t x0 = cell(body.lo.x), x1 = cell(body.hi.x);
    const int32_t z0 = cell(body.lo.z), z1 = cell(body.hi.z);
    // 8 × 8 cells still go into the grid, 9 × 8 = 72 do not. The product is taken in 64 bits
    // because clamped coordinates can span about two million cells each way.
    if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > kMaxCellsPerBody) {
      large_.push_back(index);
      continue;
    }
    for (int32_t z = z0; z <= z1; ++z) {
      for (int32_t x = x0; x <= x1; ++x)
        scratch_.push_back({x, z, index});
    }
  }
  // A table of at least twice as many buckets as items keeps most buckets to one cell.
  uint32_t buckets = 64;
  // Doubling from 64 keeps the count a power of two, which the mask needs: 100 items need at least
  // 200 buckets and get 256, so the mask is 255.
  while (buckets < 2 * scratch_.size())
    buckets *= 2;
  bucketMask_ = buckets - 1;
  bucketStart_.assign(size_t(buckets) + 1, 0);
  // Counts go one place up so that the running sum leaves each bucket's first index in its own
  // place: counts 2, 0, 3 become starts 0, 2, 2, 5.
  for (const Item& item : scratch_)
    ++bucketStart_[bucketOf(item.x, item.z) + 1];
  for (size_t k = 1; k < bucketStart_.size(); ++k)
    bucketStart_[k] += bucketStart_[k - 1];
  items_.resize(scratch_.size());
  // Counting sort, stable: within a bucket, items stay in body order.
  std::vector<uint32_t>& next = candidates_;
  // Borrows candidates_ as the write position of each bucket, so build() must not run while a
  // sweep is collecting bodies there.
  next.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (const Item& item : scratch_)
    items_[next[bucketOf(item.x, item.z)]++] = item;
  next.clear();
}

template <class F>
void ContactGrid::forCell(int32_t x, int32_t z, F&& f) const {
  const uint32_t bucket = bucketOf(x, z);
  for (uint32_t i = bucketStart_[bucket]; i < bucketStart_[bucket + 1]; ++i) {
    const Item& item = items_[i];
    // Different cells can hash to the same bucket, so the coordinates decide.
    if (item.x == x && item.z == z) f(item.body);
  }
}

// The returned list is begins_ itself, which the next call clears and refills.
const std::vector<GridContact>& ContactGrid::collide(const LayerMasks& layerMasks) {
  build();
  now_.clear();
  begins_.clear();
  auto test = [&](uint32_t ia, uint32_t ib) {
    // The lower slot goes first, so a pair has one key whichever way it was found.
    if (ia > ib) std::swap(ia, ib);
    const Body& a = bodies_[ia];
    const Body& b = bodies_[ib];
    // Only the lower slot's mask is read, so the masks must be symmetric; otherwise slot order
    // would decide whether two layers meet.
    if (((layerMasks[a.layer] >> b.layer) & 1u) == 0 || (a.passive && b.passive)) return;
    // Boxes that do not overlap hold shapes farther apart than the touching distance.
    if (a.lo.y > b.hi.y || b.lo.y > a.hi.y || a.lo.x > b.hi.x || b.lo.x > a.hi.x ||
        a.lo.z > b.hi.z || b.lo.z > a.hi.z)
      return;
    glm::vec3 ca, cb;
    closestBetweenSegments(a.a, a.b, b.a, b.b, ca, cb);
    const float reach = a.radius + b.radius;
    const glm::vec3 d = ca - cb;
    const float d2 = glm::dot(d, d);
    // Two bodies of radius 0.5 begin at an axis distance of 1.0 or less and go on up to 1.01, so
    // tiny movements at the edge do not begin the contact again and again.
    const float stay = reach + kStayTouchingDistance;
    if (d2 > stay * stay) return;
    const PairKey key{packed(idOf(ia)), packed(idOf(ib))};
    const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
    // A pair begins when the shapes meet, and then goes on within the touching distance.
    if (!was && d2 > reach * reach) return;
    now_.push_back(key);
    if (was) return;
    GridContact contact;
    contact.bodyA = idOf(ia);
    contact.bodyB = idOf(ib);
    contact.trigger = a.trigger || b.trigger;
    contact.normal = outward(cb, ca);
    contact.point = cb + contact.normal * b.radius;
    begins_.push_back(contact);
  };
  for (size_t bucket = 0; bucket + 1 < bucketStart_.size(); ++bucket) {
    const uint32_t end = bucketStart_[bucket + 1];
    for (uint32_t i = bucketStart_[bucket]; i < end; ++i) {
      const Item& first = items_[i];
      for (uint32_t j = i + 1; j < end; ++j) {
        const Item& second = items_[j];
        if (first.x != second.x || first.z != second.z || first.body == second.body) continue;
        // A pair shares several cells when both span them: only the cell holding the low corner
        // of their common box tests it.
        const Body& a = bodies_[first.body];
        const Body& b = bodies_[second.body];
        if (cell(std::max(a.lo.x, b.lo.x)) != first.x || cell(std::max(a.lo.z, b.lo.z)) != first.z)
          continue;
        test(first.body, second.body);
      }
    }
  }
  // Large bodies are not in the cells, so the loop above never sees them; each is tested here
  // against the other live bodies.
  for (size_t i = 0; i < large_.size(); ++i) {
    for (uint32_t other = 0; other < bodies_.size(); ++other) {
      if (!bodies_[other].live || other == large_[i]) continue;
      // Two large bodies meet once, from the earlier one.
      const auto at = std::find(large_.begin(), large_.end(), other);
      if (at != large_.end() && size_t(at - large_.begin()) < i) continue;
      test(large_[i], other);
    }
  }
  // The next call searches this list with binary_search, so it must be sorted before it becomes
  // touching_. Pairs not found this time drop out with the swap.
  std::sort(now_.begin(), now_.end());
  now_.erase(std::unique(now_.begin(), now_.end()), now_.end());
  touching_.swap(now_);
  // Pairs were found in bucket order, which depends on the hash; sorting by slot makes the result
  // independent of it.
  std::sort(begins_.begin(), begins_.end(), [](const GridContact& x, const GridContact& y) {
    return x.bodyA.index != y.bodyA.index ? x.bodyA.index < y.bodyA.index
                                          : x.bodyB.index < y.bodyB.index;
  });
  return begins_;
}

void ContactGrid::assumeTouching(BodyId a, BodyId b) {
  if (!resolve(a) || !resolve(b)) return;
  // Same order as in collide(), or the key would not match. The pair is still dropped there if the
  // bodies are more than 0.01 apart.
  if (a.index > b.index) std::swap(a, b);
  const PairKey key{packed(a), packed(b)};
  const auto at = std::lower_bound(touching_.begin(), touching_.end(), key);
  if (at == touching_.end() || *at != key) touching_.insert(at, key);
}

void ContactGrid::sweep(uint64_t sweeper, glm::vec3 from, glm::vec3 to, float radius,
                        uint32_t layerMask, std::vector<GridHit>& hits) {
  hits.clear();
  // Has to come before candidates_ is filled, because build() uses that buffer too.
  build();
  std::vector<uint32_t>& found = candidates_;
  found.clear();
  const glm::vec3 lo = glm::min(from, to) - glm::vec3(radius);
  const glm::vec3 hi = glm::max(from, to) + glm::vec3(radius);
  // Clipping to the bounds of all bodies keeps a long path from visiting cells where nothing can
  // be.
  const int32_t x0 = cell(std::max(lo.x, lo_.x)), x1 = cell(std::min(hi.x, hi_.x));
  const int32_t z0 = cell(std::max(lo.z, lo_.z)), z1 = cell(std::min(hi.z, hi_.z));
  if (x0 <= x1 && z0 <= z1) {
    for (int32_t z = z0; z <= z1; ++z) {
      for (int32_t x = x0; x <= x1; ++x)
        forCell(x, z, [&found](uint32_t body) { found.push_back(body); });
    }
  }
  found.insert(found.end(), large_.begin(), large_.end());
  // A body in several cells is found several times; sorting lets unique() drop the repeats and
  // puts bodies in slot order, which the stable sort at the end keeps for equal fractions.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const glm::vec3 path = to - from;
  for (uint32_t index : found) {
    const Body& body = bodies_[index];
    if (((layerMask >> body.layer) & 1u) == 0) continue;
    const float reach = body.radius + radius;
    const glm::vec3 start = closestOnSegment(from, body.a, body.b);
    // firstEntry() expects a start outside, so an overlap at the start is settled here as 0. This
    // is also how a sphere that does not move gets its hits.
    float t = glm::dot(from - start, from - start) <= reach * reach
                  ? 0.0f
                  : firstEntry(from, path, body.a, body.b, reach);
    if (!std::isfinite(t)) continue;
    // A sphere of radius 0.1 going from x 0 to 10 towards a body of radius 0.4 at x 5 has reach
    // 0.5 and t 0.45: its centre stops at 4.5 and the point lies at 5 - 0.4 = 4.6.
    const glm::vec3 centre = from + path * t;
    const glm::vec3 onAxis = closestOnSegment(centre, body.a, body.b);
    GridHit hit;
    hit.body = idOf(index);
    hit.fraction = t;
    hit.normal = outward(onAxis, centre);
    hit.point = onAxis + hit.normal * body.radius;
    const PairKey key{sweeper, packed(hit.body)};
    // Compared with the pairs of the last finished step, so the caller must pass the same sweeper
    // value for a body in every step.
    hit.begins = !std::binary_search(sweptTouching_.begin(), sweptTouching_.end(), key);
    sweptNow_.push_back(key);
    hits.push_back(hit);
  }
  found.clear();
  std::stable_sort(hits.begin(), hits.end(),
                   [](const GridHit& x, const GridHit& y) { return x.fraction < y.fraction; });
}

void ContactGrid::endSweeps() {
  std::sort(sweptNow_.begin(), sweptNow_.end());
  sweptNow_.erase(std::unique(sweptNow_.begin(), sweptNow_.end()), sweptNow_.end());
  // Pairs not swept since the last call are forgotten, so they begin anew when met again; a call
  // without any sweeps empties the list.
  sweptTouching_.swap(sweptNow_);
  sweptNow_.clear();
}

std::optional<GridHit> ContactGrid::raycast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, uint32_t layerMask) const {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected too. With no live body the bounds would
  // be infinite.
  if (!(length > 1e-12f) || !(maxDistance > 0.0f) || live_ == 0) return std::nullopt;
  build();
  const glm::vec3 dir = direction / length;
  std::optional<GridHit> best;
  auto test = [&](uint32_t index, float tEnd) {
    const Body& body = bodies_[index];
    if (((layerMask >> body.layer) & 1u) == 0) return;
    const glm::vec3 start = closestOnSegment(origin, body.a, body.b);
    // Skips a body the ray starts in, which also gives firstEntry() the outside start it needs.
    if (glm::dot(origin - start, origin - start) <= body.radius * body.radius) return;
    // The path is tEnd long, so the fraction times tEnd is the distance; a miss stays infinite.
    const float t = firstEntry(origin, dir * tEnd, body.a, body.b, body.radius) * tEnd;
    if (!std::isfinite(t) || (best && t >= best->fraction)) return;
    const glm::vec3 point = origin + dir * t;
    GridHit hit;
    hit.body = idOf(index);
    hit.fraction = t;
    hit.normal = outward(closestOnSegment(point, body.a, body.b), point);
    hit.point = point;
    best = hit;
  };
  // Clip the ray to the bounds of all bodies (slabs), so an unlimited ray ends.
  float t0 = 0.0f;
  float t1 = maxDistance;
  for (int axis : {0, 1, 2}) {
    if (std::abs(dir[axis]) < 1e-12f) {
      // A ray parallel to this slab and outside it can never get in; the negative t1 makes the
      // check after the loop return nothing.
      if (origin[axis] < lo_[axis] || origin[axis] > hi_[axis]) t1 = -1.0f;
      continue;
    }
    float ta = (lo_[axis] - origin[axis]) / dir[axis];
    float tb = (hi_[axis] - origin[axis]) / dir[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return std::nullopt;  // the bounds hold the large bodies too
  const float tEnd = std::isfinite(maxDistance) ? maxDistance : t1 + 1.0f;
  for (uint32_t index : large_)
    test(index, tEnd);
  // Walk the cells the ray crosses in order; a hit inside the cell being walked ends the walk.
  const glm::vec3 entry = origin + dir * t0;
  int32_t x = cell(entry.x);
  int32_t z = cell(entry.z);
  const int32_t stepX = dir.x > 0.0f ? 1 : -1;
  const int32_t stepZ = dir.z > 0.0f ? 1 : -1;
  auto boundary = [&](int32_t c, int32_t step, int axis) {
    if (std::abs(dir[axis]) < 1e-12f) return kInf;
    // Going up, the ray leaves at the cell's upper edge, going down at its lower one: cell 2 of
    // size 2 is left at 6 or at 4.
    const float edge = float(c + (step > 0 ? 1 : 0)) * cellSize_;
    return (edge - origin[axis]) / dir[axis];
  };
  float nextX = boundary(x, stepX, 0);
  float nextZ = boundary(z, stepZ, 2);
  const float deltaX = std::abs(dir.x) < 1e-12f ? kInf : cellSize_ / std::abs(dir.x);
  const float deltaZ = std::abs(dir.z) < 1e-12f ? kInf : cellSize_ / std::abs(dir.z);
  for (;;) {
    forCell(x, z, [&](uint32_t body) { test(body, tEnd); });
    // Bodies are listed in each cell their box covers, so one first met in a later cell cannot be
    // hit before this exit. A vertical ray has no x or z boundary, so exit is t1 and one cell is
    // enough.
    const float exit = std::min({nextX, nextZ, t1});
    if ((best && best->fraction <= exit) || exit >= t1) break;
    if (nextX < nextZ) {
      x += stepX;
      nextX += deltaX;
    } else {
      z += stepZ;
      nextZ += deltaZ;
    }
  }
  return best;
}

}  // namespace platform

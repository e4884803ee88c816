#pragma once
// Position, rotation and scale of a game object, relative to its parent, and the hierarchy itself.

#include <string_view>
#include <vector>

#include "platform/core/CompactVector.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

/// Local position, rotation and scale plus the parent/children hierarchy of one game object.
class Transform : public Component {
 public:
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};

  /// World position.
  Vec3 position() const;
  void setPosition(const Vec3& world);
  /// World rotation.
  Quat rotation() const;
  void setRotation(const Quat& world);
  /// World Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  /// Local Euler angles in degrees, each in [0, 360).
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation); }
  void setLocalEulerAngles(const Vec3& degrees) {
    localRotation = quatFromEuler(degrees);
    noteMoved();
  }
  /// Product of the scales up the hierarchy (ignores rotation skew).
  Vec3 lossyScale() const;

  /// World axes.
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  /// Turns the forward axis towards a world point.
  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = kUp);

  /// Local point → world point, and back.
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  /// Local direction → world direction (rotation only), and back.
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
  }
  /// Local space → world space.
  Mat4 localToWorldMatrix() const;

  Transform* parent() const { return parent_; }
  /// Moves this object under `parent` (nullptr: to the scene root). With `worldPositionStays` the
  /// world position, rotation and scale are kept.
  void setParent(Transform* parent, bool worldPositionStays = true);
  const CompactVector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_.at(static_cast<size_t>(index)); }
  /// Direct child with this name, or a "A/B" path of names below this transform; nullptr if none.
  Transform* find(std::string_view path) const;
  /// Position among the parent's children (or the scene roots).
  int siblingIndex() const;
  void setSiblingIndex(int index);
  /// True when `ancestor` is this transform or above it.
  bool isChildOf(const Transform* ancestor) const;

  /// Grows whenever a transform may have moved: each setter above counts, and so do the start and
  /// end of every frame phase of the scene; code that writes the public fields in bulk (the crowd,
  /// the animators) calls noteMoved(). Inside a phase the physics skips a ray's sync while it
  /// stands still.
  static uint64_t moveCount() { return moveCount_; }
  /// Counts a move made by writing the public fields.
  static void noteMoved() { ++moveCount_; }

  template <class V>
  void visit(V& v) {
    v("localPosition", localPosition);
    v("localRotation", localRotation);
    v("localScale", localScale);
  }

 private:
  friend class GameObject;
  friend class Scene;
  Transform* parent_ = nullptr;
  CompactVector<Transform*> children_;
  int32_t rootIndex_ = -1;
  inline static uint64_t moveCount_ = 0;  // position in the scene's root list while a root, else -1
};

}  // namespace platform

#pragma once
// The box in which idle units wander: centred on `center`, full extents `area`.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

/// The scene's wander box (placed once per battle scene).
class WalkArea : public platform::Behaviour {
 public:
  platform::Vec3 center{0.0f};
  platform::Vec3 area{40.0f, 20.0f, 40.0f};

  template <class V>
  void visit(V& v) {
    v("center", center);
    v("area", area);
  }
};

}  // namespace game

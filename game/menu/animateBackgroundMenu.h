#pragma once
// The menu's background grows slowly, one small step per physics step, up to three times its size.

#include "platform/core/Component.h"

namespace game {

/// Slow growth of the menu background.
class animateBackgroundMenu : public platform::Behaviour {
 public:
  /// Growth per physics step, and the scale it stops at.
  static constexpr float kStep = 0.0002f;
  static constexpr float kMaxScale = 3.0f;

  template <class V>
  void visit(V& v) {
    v("scale", scale);
  }

 protected:
  void fixedUpdate() override;

 private:
  float scale = 1.0f;
};

}  // namespace game

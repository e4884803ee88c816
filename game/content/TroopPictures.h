#pragma once
// Troop pictures made from the unit templates themselves: each troop of the scene's placement
// controller that has no picture gets one rendered from its template at start-up, in the player's
// colours, so a new troop needs no hand-drawn icon. Headless runs have no renderer and keep the
// troops without pictures.

#include <memory>
#include <vector>

#include "game/data/LevelData.h"
#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"

namespace game {

/// Fills in the placement controller's missing troop pictures when the scene wakes.
class TroopPictures : public platform::Behaviour {
 public:
  int size = 128;  ///< pixels per side of a picture

  template <class V>
  void visit(V& v) {
    v("size", size);
  }

  /// The picture of `unitTemplate` (kept per template and size for the rest of the run); nullptr
  /// without a renderer.
  static std::shared_ptr<platform::ui::Sprite> pictureOf(const platform::GameObject& unitTemplate,
                                                         int size);
  /// Gives every troop without a picture its template's picture.
  static void fill(std::vector<Troop>& troops, int size);

 protected:
  void awake() override;
};

/// Registers TroopPictures (idempotent).
void registerContentComponents();

}  // namespace game

#pragma once
// An outline around the graphics of its object: four copies in the effect colour, moved by ± the
// effect distance on both axes. A troop button shows the selected troop with one.

#include "platform/ui/Shadow.h"

namespace platform::ui {

/// Outline effect; getComponent<Shadow>() finds it too.
class Outline : public Shadow {};

}  // namespace platform::ui

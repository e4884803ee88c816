#pragma once
// The root of a UI tree. A root canvas covers the screen and scales its content (constant pixel
// size, or scaled with the screen against a reference resolution). A canvas below another one draws
// with its parent's sort order unless it overrides sorting, as the open list of a dropdown does.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

/// How a root canvas maps canvas units to pixels.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

/// A UI root or a separately sorted part of one.
class Canvas : public Behaviour {
 public:
  /// Higher orders draw later (on top) and are hit first.
  int sortingOrder = 0;
  /// A nested canvas with this set sorts by its own sortingOrder.
  bool overrideSorting = false;
  ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
  /// Pixels per canvas unit with ConstantPixelSize.
  float scaleFactor = 1.0f;
  /// Canvas size in units at scale 1 with ScaleWithScreenSize.
  Vec2 referenceResolution{800.0f, 600.0f};
  /// 0 scales by width, 1 by height, between blends them (logarithmically).
  float matchWidthOrHeight = 0.0f;

  /// No canvas above this one.
  bool isRootCanvas() const;
  /// The topmost canvas of this tree (this one for a root).
  const Canvas& rootCanvas() const;
  /// Pixels per canvas unit for a screen of this size (root canvases).
  float screenScale(Vec2 screenPixels) const;
  /// The order this canvas's content draws with.
  int effectiveSortingOrder() const;

  template <class V>
  void visit(V& v) {
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
    v("scaleMode", scaleMode);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
  }

 protected:
  /// Makes sure the scene has an event system, and joins the scene's UI index.
  void awake() override;
};

/// Nearest canvas on this object or above it, or nullptr.
const Canvas* canvasOf(const GameObject& object);

template <>
struct EnumNames<ScaleMode> {
  static constexpr std::array names = {"ConstantPixelSize", "ScaleWithScreenSize"};
};

}  // namespace platform::ui

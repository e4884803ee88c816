#pragma once
// The window's input: SDL events turned into platform::Input events each frame. Keys by layout
// (the key that types "a" is "a"), mouse buttons, motion and wheel, fingers, typed text and the
// window's size. Positions become drawable pixels with the origin at the bottom-left (SDL counts
// from the top in window units). Mouse events SDL makes up from touches are dropped: Input makes
// its own from the first finger.

#include <cstdint>
#include <map>

#include <SDL.h>

#include "platform/input/Input.h"

namespace platform {

/// An InputFeed reading SDL's event queue (register with Input::addFeed).
class SdlInputFeed : public InputFeed {
 public:
  /// `window` may be null (tests); sizes then come from setSizes.
  explicit SdlInputFeed(SDL_Window* window);

  /// Polls every pending SDL event into `input`.
  void pump(Input& input) override;
  /// Translates one event (pump calls this; tests too).
  void translate(const SDL_Event& event, Input& input);
  /// The window was closed or the program asked to quit.
  bool quitRequested() const { return quit_; }

  /// Window size in SDL's window units and the drawable size in pixels (HiDPI: larger).
  void setSizes(glm::ivec2 window, glm::ivec2 drawable);
  /// Drawable pixels, as Input's screen size.
  glm::ivec2 drawableSize() const { return drawable_; }

  /// The key of an SDL key code, KeyCode::None when the game has no name for it.
  static KeyCode keyOf(SDL_Keycode key);

 private:
  void refreshSizes();
  Vec2 fromWindow(float x, float y) const;
  Vec2 fromTouch(float x, float y) const;
  int fingerIndex(SDL_FingerID finger, bool allocate);

  SDL_Window* window_;
  glm::ivec2 windowSize_{1280, 720};
  glm::ivec2 drawable_{1280, 720};
  std::map<SDL_FingerID, int> fingers_;  // SDL's finger ids → small ids, reused once lifted
  bool quit_ = false;
};

}  // namespace platform

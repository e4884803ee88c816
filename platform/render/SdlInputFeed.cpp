/*
 * Drains SDL's event queue and turns window, keyboard, text, mouse and touch events into engine
 * input, with positions in drawable pixels, origin bottom-left and y up. Polling passes each event
 * to one translation switch, which maps positions through the stored window and drawable sizes,
 * keys through a lookup, and fingers through a table of small ids. The sizes must therefore be
 * current before a position is converted; the constructor and size events refresh them. A quit
 * request is kept as a flag and not pushed as input.
 */
#include "platform/render/SdlInputFeed.h"

#include <algorithm>

namespace platform {

// `window` may be null; no sizes are read then, and they come from setSizes() or a size event.
SdlInputFeed::SdlInputFeed(SDL_Window* window) : window_(window) {
  refreshSizes();
}

// Both sizes are held to at least 1x1, because fromWindow() divides by the window size.
void SdlInputFeed::setSizes(glm::ivec2 window, glm::ivec2 drawable) {
  windowSize_ = glm::max(window, glm::ivec2(1));
  drawable_ = glm::max(drawable, glm::ivec2(1));
}

// SDL gives the window size in screen coordinates and the drawable size in pixels; on high-DPI
// displays the two differ, so both are read.
void SdlInputFeed::refreshSizes() {
  if (window_ == nullptr) return;
  glm::ivec2 window(0);
  glm::ivec2 drawable(0);
  SDL_GetWindowSize(window_, &window.x, &window.y);
  SDL_GL_GetDrawableSize(window_, &drawable.x, &drawable.y);
  setSizes(window, drawable);
}

// Scales window coordinates to drawable pixels, then flips y. With an 800x600 window and a
// 1600x1200 drawable, (100, 50) scales by 2 and becomes (200, 1100).
Vec2 SdlInputFeed::fromWindow(float x, float y) const {
  const Vec2 scale = Vec2(drawable_) / Vec2(windowSize_);
  return {x * scale.x, static_cast<float>(drawable_.y) - y * scale.y};
}

// Needs the drawable size only: on 1600x1200, a touch at (0.25, 0.25) becomes (400, 900).
Vec2 SdlInputFeed::fromTouch(float x, float y) const {
  // Fingers come normalised to the window, 0 … 1 from the top-left.
  return {x * static_cast<float>(drawable_.x), (1.0f - y) * static_cast<float>(drawable_.y)};
}

// Maps SDL's arbitrary finger ids to small numbers that stay fixed while the finger is down. An
// unknown finger gets the lowest free number, or -1 when `allocate` is false. If fingers 0, 1 and
// 2 are down and 0 lifts, the next finger gets 0 while 1 and 2 keep theirs.
int SdlInputFeed::fingerIndex(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;
  auto taken = [this](int candidate) {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [candidate](const auto& entry) { return entry.second == candidate; });
  };
  // Ends after at most one more test than there are fingers in the table.
  while (taken(id))
    ++id;
  fingers_[finger] = id;
  return id;
}

void SdlInputFeed::pump(Input& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    translate(event, input);
}

void SdlInputFeed::translate(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Kept to compare, so input hears of a new screen size only when the pixel size really
        // changed.
        const glm::ivec2 before = drawable_;
        refreshSizes();
        // Without a window to ask, the event's own size serves as both sizes, which makes the
        // scale in fromWindow() 1.
        if (window_ == nullptr)
          setSizes({event.window.data1, event.window.data2},
                   {event.window.data1, event.window.data2});
        if (drawable_ != before) input.push(InputEvent::screenSize(drawable_.x, drawable_.y));
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat != 0) break;  // held keys go down once
      const KeyCode key = keyOf(event.key.keysym.sym);
      if (key == KeyCode::None) break;
      input.push(event.type == SDL_KEYDOWN ? InputEvent::keyDown(key) : InputEvent::keyUp(key));
      break;
    }
    // Text arrives apart from key events, so one key press can yield both a keyDown and a typed
    // event.
    case SDL_TEXTINPUT:
      input.push(InputEvent::typed(event.text.text));
      break;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as mouse events under this id; letting them through would count a
      // finger twice, here and in the button and wheel cases.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      input.push(InputEvent::move(
          fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      int button = -1;
      if (event.button.button == SDL_BUTTON_LEFT) button = 0;
      if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
      if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
      // Other buttons leave before the move below, so they don't shift the pointer either.
      if (button < 0) break;
      // The press happens where the button is, even if no motion came first.
      input.push(InputEvent::move(
          fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y))));
      input.push(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::buttonDown(button)
                                                   : InputEvent::buttonUp(button));
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports opposite signs; y = -1 with the flipped direction is pushed as 1.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.push(InputEvent::wheel(static_cast<float>(event.wheel.y) * flip,
                                   static_cast<float>(event.wheel.x) * flip));
      break;
    }
    case SDL_FINGERDOWN: {
      const int id = fingerIndex(event.tfinger.fingerId, true);
      input.push(InputEvent::touchDown(id, fromTouch(event.tfinger.x, event.tfinger.y)));
      break;
    }
    case SDL_FINGERMOTION: {
      // Motion and release only look the finger up: one whose press was never seen gets -1 and is
      // ignored.
      const int id = fingerIndex(event.tfinger.fingerId, false);
      if (id >= 0)
        input.push(InputEvent::touchMove(id, fromTouch(event.tfinger.x, event.tfinger.y)));
      break;
    }
    case SDL_FINGERUP: {
      const int id = fingerIndex(event.tfinger.fingerId, false);
      if (id < 0) break;
      // The id is already copied, so the release still carries it while the number becomes free
      // for the next finger.
      fingers_.erase(event.tfinger.fingerId);
      input.push(InputEvent::touchUp(id, fromTouch(event.tfinger.x, event.tfinger.y)));
      break;
    }
    default:
      break;
  }
}

// Works on SDL's layout-dependent key symbols, not physical positions. The three ranges rely on
// KeyCode listing its letters, digits and F1 to F12 consecutively, in SDL's order: SDLK_c is 2
// past SDLK_a, so it gives KeyCode::A + 2.
KeyCode SdlInputFeed::keyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  }
  switch (key) {
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_1:
      return KeyCode::Keypad1;
    case SDLK_KP_2:
      return KeyCode::Keypad2;
    case SDLK_KP_3:
      return KeyCode::Keypad3;
    case SDLK_KP_4:
      return KeyCode::Keypad4;
    case SDLK_KP_5:
      return KeyCode::Keypad5;
    case SDLK_KP_6:
      return KeyCode::Keypad6;
    case SDLK_KP_7:
      return KeyCode::Keypad7;
    case SDLK_KP_8:
      return KeyCode::Keypad8;
    case SDLK_KP_9:
      return KeyCode::Keypad9;
    case SDLK_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS:
      return KeyCode::KeypadEquals;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    // F13 and up are not adjacent to F12 in SDL's numbering, so the range above can't cover them.
    case SDLK_F13:
      return KeyCode::F13;
    case SDLK_F14:
      return KeyCode::F14;
    case SDLK_F15:
      return KeyCode::F15;
    case SDLK_NUMLOCKCLEAR:
      return KeyCode::Numlock;
    case SDLK_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK:
      return KeyCode::ScrollLock;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RGUI:
      return KeyCode::RightCommand;
    case SDLK_LGUI:
      return KeyCode::LeftCommand;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_CLEAR:
      return KeyCode::Clear;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_PAUSE:
      return KeyCode::Pause;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_PRINTSCREEN:
      return KeyCode::Print;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDLK_BACKSLASH:
      return KeyCode::Backslash;
    case SDLK_SEMICOLON:
      return KeyCode::Semicolon;
    case SDLK_QUOTE:
      return KeyCode::Quote;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    case SDLK_BACKQUOTE:
      return KeyCode::BackQuote;
    // None makes translate() drop the press and the release alike, as happens for F16.
    default:
      return KeyCode::None;
  }
}

}  // namespace platform

#include "platform/input/Input.h"

#include <algorithm>
#include <set>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Reports a misspelt key or axis name once, so a typo is seen without flooding the log every frame.
void reportUnknownName(const char* what, std::string_view name) {
  static std::set<std::string> reported;
  if (reported.insert(std::string(what) + ":" + std::string(name)).second)
    spdlog::error("Input: unknown {} \"{}\"", what, name);
}

}  // namespace

Input& Input::instance() {
  static Input input;
  return input;
}

Input::Input() = default;

void Input::push(const InputEvent& event) {
  if (observer_) observer_(event);
  queue_.push_back(event);
}

void Input::reset() {
  *this = Input();
}

void Input::addFeed(InputFeed* feed) {
  if (feed && std::find(feeds_.begin(), feeds_.end(), feed) == feeds_.end()) feeds_.push_back(feed);
}

void Input::removeFeed(InputFeed* feed) {
  feeds_.erase(std::remove(feeds_.begin(), feeds_.end(), feed), feeds_.end());
}

void Input::setCapture(std::function<void(const InputEvent&)> capture) {
  capture_ = std::move(capture);
  if (!capture_) return;
  for (auto& k : keys_)
    pressButton(k, false);
  for (auto& b : buttons_)
    pressButton(b, false);
  for (Touch& t : touches_)
    t.phase = TouchPhase::Canceled;
  mouseTouchId_ = -1;
}

void Input::beginFrame() {
  for (InputFeed* feed : std::vector(feeds_))
    feed->pump(*this);

  for (auto& k : keys_)
    k.down = k.up = false;
  for (auto& b : buttons_)
    b.down = b.up = false;
  mouseDelta_ = {0.0f, 0.0f};
  scrollDelta_ = {0.0f, 0.0f};
  inputString_.clear();
  // Fingers lifted last frame are gone; the others are still until an event says otherwise.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended ||
                                         t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0.0f, 0.0f};
  }

  std::vector<InputEvent> events;
  events.swap(deferred_);
  events.insert(events.end(), queue_.begin(), queue_.end());
  queue_.clear();
  std::vector<InputEvent> deferred;
  for (const InputEvent& e : events)
    apply(e, deferred);
  deferred_ = std::move(deferred);
  ++frameIndex_;
}

void Input::pressButton(ButtonState& state, bool pressed) {
  if (pressed && !state.held) {
    state.held = true;
    state.down = true;
  } else if (!pressed && state.held) {
    state.held = false;
    state.up = true;
  }
}

void Input::movePointer(Vec2 position) {
  // The first position is not a movement: the camera must not jump when the pointer first appears.
  if (hasPointerPosition_) mouseDelta_ += position - mousePosition_;
  mousePosition_ = position;
  hasPointerPosition_ = true;
}

void Input::apply(const InputEvent& e, std::vector<InputEvent>& deferred) {
  using Type = InputEvent::Type;
  if (capture_ && e.type != Type::ScreenSize) {
    if (e.type == Type::PointerMove) {
      mousePosition_ = e.position;
      hasPointerPosition_ = true;
    }
    const auto capture = capture_;  // it may clear itself
    capture(e);
    return;
  }
  const bool touchEvent =
      e.type == Type::TouchDown || e.type == Type::TouchMove || e.type == Type::TouchUp;
  if (touchEvent) {
    // Once one event of a finger waits for the next frame, its later events wait too.
    const bool waiting = std::any_of(deferred.begin(), deferred.end(),
                                     [&](const InputEvent& d) { return d.touchId == e.touchId; });
    if (waiting) {
      deferred.push_back(e);
      return;
    }
  }
  auto touch = std::find_if(touches_.begin(), touches_.end(),
                            [&](const Touch& t) { return t.fingerId == e.touchId; });
  switch (e.type) {
    case Type::KeyDown:
      pressButton(keys_[index(e.key)], true);
      break;
    case Type::KeyUp:
      pressButton(keys_[index(e.key)], false);
      break;
    case Type::ButtonDown:
    case Type::ButtonUp:
      if (e.button < 0 || e.button >= kMouseButtons) break;
      mousePresent_ = true;
      pressButton(buttons_[static_cast<size_t>(e.button)], e.type == Type::ButtonDown);
      break;
    case Type::PointerMove:
      mousePresent_ = true;
      movePointer(e.position);
      break;
    case Type::Wheel:
      mousePresent_ = true;
      scrollDelta_ += e.delta;
      break;
    case Type::TouchDown:
      if (touch != touches_.end() && touch->phase == TouchPhase::Ended) {
        // Lifted and put down again within one frame: the new touch starts next frame.
        deferred.push_back(e);
        break;
      }
      if (touch != touches_.end()) {
        // A finger cannot touch twice; treat it as a move.
        touch->deltaPosition += e.position - touch->position;
        touch->position = e.position;
        break;
      }
      // Screens track ten fingers or so; more downs (a stuck feed, a flood of events) are
      // dropped so that nothing scales with them.
      if (touches_.size() >= static_cast<size_t>(kMaxTouches)) break;
      touches_.push_back({e.touchId, e.position, {0.0f, 0.0f}, TouchPhase::Began});
      if (simulateMouseWithTouches && mouseTouchId_ < 0) {
        mouseTouchId_ = e.touchId;
        movePointer(e.position);
        pressButton(buttons_[0], true);
      }
      break;
    case Type::TouchMove:
      if (touch == touches_.end()) break;
      touch->deltaPosition += e.position - touch->position;
      touch->position = e.position;
      if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
      if (mouseTouchId_ == e.touchId) movePointer(e.position);
      break;
    case Type::TouchUp:
      if (touch == touches_.end()) break;
      if (touch->phase == TouchPhase::Began) {
        // A tap shorter than a frame: keep "began" for this frame and end it in the next.
        deferred.push_back(e);
        break;
      }
      touch->deltaPosition += e.position - touch->position;
      touch->position = e.position;
      touch->phase = TouchPhase::Ended;
      if (mouseTouchId_ == e.touchId) {
        movePointer(e.position);
        pressButton(buttons_[0], false);
        mouseTouchId_ = -1;
      }
      break;
    case Type::Text:
      inputString_ += e.text;
      break;
    case Type::ScreenSize:
      screenSize_ = e.size;
      break;
  }
}

const Input::ButtonState& Input::buttonState(int button) const {
  static const ButtonState kNone;
  if (button < 0 || button >= kMouseButtons) return kNone;
  return buttons_[static_cast<size_t>(button)];
}

bool Input::getKey(std::string_view name) const {
  if (auto key = keyFromName(name)) return getKey(*key);
  reportUnknownName("key", name);
  return false;
}

bool Input::getKeyDown(std::string_view name) const {
  if (auto key = keyFromName(name)) return getKeyDown(*key);
  reportUnknownName("key", name);
  return false;
}

bool Input::getKeyUp(std::string_view name) const {
  if (auto key = keyFromName(name)) return getKeyUp(*key);
  reportUnknownName("key", name);
  return false;
}

bool Input::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const ButtonState& k) { return k.held; }) ||
         std::any_of(buttons_.begin(), buttons_.end(), [](const ButtonState& b) { return b.held; });
}

bool Input::anyKeyDown() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const ButtonState& k) { return k.down; }) ||
         std::any_of(buttons_.begin(), buttons_.end(), [](const ButtonState& b) { return b.down; });
}

float Input::getAxis(std::string_view name) const {
  auto pair = [this](KeyCode negative, KeyCode positive, KeyCode negativeAlt, KeyCode positiveAlt) {
    float value = 0.0f;
    if (getKey(negative) || getKey(negativeAlt)) value -= 1.0f;
    if (getKey(positive) || getKey(positiveAlt)) value += 1.0f;
    return value;
  };
  if (name == "Mouse X") return mouseDelta_.x * mouseAxisScale;
  if (name == "Mouse Y") return mouseDelta_.y * mouseAxisScale;
  if (name == "Mouse ScrollWheel") return scrollDelta_.y * scrollAxisScale;
  if (name == "Horizontal")
    return pair(KeyCode::A, KeyCode::D, KeyCode::LeftArrow, KeyCode::RightArrow);
  if (name == "Vertical") return pair(KeyCode::S, KeyCode::W, KeyCode::DownArrow, KeyCode::UpArrow);
  reportUnknownName("axis", name);
  return 0.0f;
}

const Touch* Input::findTouch(int fingerId) const {
  for (const Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

}  // namespace platform

#include "platform/input/TestInput.h"

#include <stdexcept>
#include <string>

namespace platform {

namespace {
KeyCode keyOrThrow(std::string_view name) {
  auto key = keyFromName(name);
  if (!key) throw std::invalid_argument("unknown key \"" + std::string(name) + "\"");
  return *key;
}
}  // namespace

TestInput::TestInput(Input& input, FrameFn frame) : input_(input), frame_(std::move(frame)) {}

void TestInput::press(KeyCode key) {
  input_.push(InputEvent::keyDown(key));
}
void TestInput::press(std::string_view keyName) {
  press(keyOrThrow(keyName));
}
void TestInput::release(KeyCode key) {
  input_.push(InputEvent::keyUp(key));
}
void TestInput::release(std::string_view keyName) {
  release(keyOrThrow(keyName));
}
void TestInput::moveTo(Vec2 position) {
  input_.push(InputEvent::move(position));
}
void TestInput::buttonDown(int button) {
  input_.push(InputEvent::buttonDown(button));
}
void TestInput::buttonUp(int button) {
  input_.push(InputEvent::buttonUp(button));
}
void TestInput::wheel(float notches) {
  input_.push(InputEvent::wheel(notches));
}
void TestInput::type(std::string text) {
  input_.push(InputEvent::typed(std::move(text)));
}
void TestInput::touchDown(int id, Vec2 position) {
  input_.push(InputEvent::touchDown(id, position));
}
void TestInput::touchMove(int id, Vec2 position) {
  input_.push(InputEvent::touchMove(id, position));
}
void TestInput::touchUp(int id, Vec2 position) {
  input_.push(InputEvent::touchUp(id, position));
}

void TestInput::frames(int count) {
  for (int i = 0; i < count; ++i) {
    if (frame_) {
      frame_();
    } else {
      input_.beginFrame();
    }
  }
}

void TestInput::tapKey(KeyCode key, int holdFrames) {
  press(key);
  frames(holdFrames);
  release(key);
  frames(1);
}

void TestInput::click(Vec2 position, int button) {
  hover(position);
  buttonDown(button);
  frames(1);
  buttonUp(button);
  frames(1);
}

void TestInput::hover(Vec2 position) {
  moveTo(position);
  frames(1);
}

void TestInput::drag(const std::vector<Vec2>& path, int button) {
  if (path.empty()) return;
  moveTo(path.front());
  buttonDown(button);
  frames(1);
  for (size_t i = 1; i < path.size(); ++i) {
    moveTo(path[i]);
    frames(1);
  }
  buttonUp(button);
  frames(1);
}

void TestInput::touchDrag(int id, const std::vector<Vec2>& path) {
  if (path.empty()) return;
  touchDown(id, path.front());
  frames(1);
  for (size_t i = 1; i < path.size(); ++i) {
    touchMove(id, path[i]);
    frames(1);
  }
  touchUp(id, path.back());
  frames(1);
}

void TestInput::tap(Vec2 position, int id) {
  touchDown(id, position);
  frames(1);
  touchUp(id, position);
  frames(1);
}

}  // namespace platform

#include "platform/services/Clipboard.h"

namespace platform {

namespace {
struct State {
  Clipboard::Writer writer;
  std::string last;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

bool Clipboard::setText(const std::string& text) {
  state().last = text;
  return !state().writer || state().writer(text);
}

const std::string& Clipboard::lastText() {
  return state().last;
}

void Clipboard::install(Writer writer) {
  state().writer = std::move(writer);
}

void Clipboard::reset() {
  state() = State{};
}

}  // namespace platform

#include "platform/input/InputRecording.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>

namespace platform {

namespace {

// Widest screen side a recording may give, pixels.
constexpr int kMaxScreenSide = 16384;
// Highest level index a recording may start.
constexpr int kMaxLevelIndex = 100000;

struct Token {
  std::string text;
  bool quoted = false;
};

class LineReader {
 public:
  LineReader(const std::string& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void fail(const std::string& message) const {
    throw RecordingError(file_ + ":" + std::to_string(line_) + ": " + message, line_);
  }

  std::vector<Token> tokenize(std::string_view text) const {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
        ++i;
        continue;
      }
      Token token;
      if (text[i] == '"') {
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          const char c = text[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          if (c == '\\') {
            if (i >= text.size()) fail("a backslash ends the line inside a quoted string");
            const char escaped = text[i++];
            if (escaped == 'n') {
              token.text += '\n';
            } else if (escaped == 't') {
              token.text += '\t';
            } else if (escaped == '"' || escaped == '\\') {
              token.text += escaped;
            } else {
              fail(std::string("unknown escape \\") + escaped + " in a quoted string");
            }
          } else {
            token.text += c;
          }
        }
        if (!closed) fail("a quoted string is not closed");
      } else {
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
          token.text += text[i++];
      }
      tokens.push_back(std::move(token));
    }
    return tokens;
  }

  template <class T>
  T number(const std::vector<Token>& tokens, size_t index, const char* what) const {
    if (index >= tokens.size()) fail(std::string("missing ") + what);
    const std::string& text = tokens[index].text;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || tokens[index].quoted)
      fail(std::string("expected a number for ") + what + ", got \"" + text + "\"");
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(value)) fail(std::string("expected a finite number for ") + what);
    }
    return value;
  }

  // A number that must lie in low … high.
  template <class T>
  T number(const std::vector<Token>& tokens, size_t index, const char* what, T low, T high) const {
    const T value = number<T>(tokens, index, what);
    if (value < low || value > high)
      fail(std::string(what) + " " + tokens[index].text + " lies outside " + std::to_string(low) +
           " … " + std::to_string(high));
    return value;
  }

  // Every token from `index` on, joined by single spaces; one quoted token is taken as is.
  std::string rest(const std::vector<Token>& tokens, size_t index, const char* what) const {
    if (index >= tokens.size()) fail(std::string("missing ") + what);
    if (tokens[index].quoted) {
      if (index + 1 != tokens.size()) fail(std::string("unexpected text after the ") + what);
      return tokens[index].text;
    }
    std::string out;
    for (size_t i = index; i < tokens.size(); ++i) {
      if (tokens[i].quoted) fail(std::string("mixed quoted and plain words in the ") + what);
      if (!out.empty()) out += ' ';
      out += tokens[i].text;
    }
    return out;
  }

  void expectEnd(const std::vector<Token>& tokens, size_t count) const {
    if (tokens.size() > count)
      fail("unexpected \"" + tokens[count].text + "\" at the end of the line");
  }

 private:
  const std::string& file_;
  int line_;
};

// Position at `index`: "x y", "ui <name>" or "world x y z"; the position ends the line.
void readPosition(const LineReader& reader, const std::vector<Token>& tokens, size_t index,
                  RecordedEvent& out) {
  if (index >= tokens.size()) reader.fail("missing position (x y, ui <name> or world x y z)");
  const Token& first = tokens[index];
  if (!first.quoted && first.text == "ui") {
    out.source = PointSource::UiObject;
    out.uiObject = reader.rest(tokens, index + 1, "UI object name");
  } else if (!first.quoted && first.text == "world") {
    out.source = PointSource::World;
    out.worldPoint = {reader.number<float>(tokens, index + 1, "world x"),
                      reader.number<float>(tokens, index + 2, "world y"),
                      reader.number<float>(tokens, index + 3, "world z")};
    reader.expectEnd(tokens, index + 4);
  } else {
    out.source = PointSource::Screen;
    out.event.position = {reader.number<float>(tokens, index, "x"),
                          reader.number<float>(tokens, index + 1, "y")};
    reader.expectEnd(tokens, index + 2);
  }
}

bool isDownOrUp(const LineReader& reader, const std::vector<Token>& tokens, size_t index,
                const char* verb) {
  if (index >= tokens.size()) reader.fail(std::string("missing \"down\" or \"up\" after ") + verb);
  if (tokens[index].text == "down") return true;
  if (tokens[index].text == "up") return false;
  reader.fail(std::string("expected \"down\" or \"up\" after ") + verb + ", got \"" +
              tokens[index].text + "\"");
}

RecordedEvent readEvent(const LineReader& reader, const std::vector<Token>& tokens) {
  using Type = InputEvent::Type;
  RecordedEvent out;
  out.frame = reader.number<uint64_t>(tokens, 0, "frame number", 0, InputRecording::kMaxFrame);
  if (tokens.size() < 2) reader.fail("missing event after the frame number");
  const std::string& verb = tokens[1].text;
  if (verb == "key") {
    const bool down = isDownOrUp(reader, tokens, 2, "key");
    const std::string name = reader.rest(tokens, 3, "key name");
    const auto key = keyFromName(name);
    if (!key) reader.fail("unknown key \"" + name + "\"");
    out.event = down ? InputEvent::keyDown(*key) : InputEvent::keyUp(*key);
  } else if (verb == "button") {
    const bool down = isDownOrUp(reader, tokens, 2, "button");
    const int button = reader.number<int>(tokens, 3, "mouse button");
    if (button < 0 || button > 2) reader.fail("mouse button must be 0, 1 or 2");
    reader.expectEnd(tokens, 4);
    out.event = down ? InputEvent::buttonDown(button) : InputEvent::buttonUp(button);
  } else if (verb == "move") {
    out.event.type = Type::PointerMove;
    readPosition(reader, tokens, 2, out);
  } else if (verb == "wheel") {
    const float notches = reader.number<float>(tokens, 2, "wheel notches");
    const float sideways =
        tokens.size() > 3 ? reader.number<float>(tokens, 3, "sideways notches") : 0.0f;
    reader.expectEnd(tokens, 4);
    out.event = InputEvent::wheel(notches, sideways);
  } else if (verb == "touch") {
    if (tokens.size() < 3) reader.fail("missing \"down\", \"move\" or \"up\" after touch");
    const std::string& phase = tokens[2].text;
    if (phase == "down") {
      out.event.type = Type::TouchDown;
    } else if (phase == "move") {
      out.event.type = Type::TouchMove;
    } else if (phase == "up") {
      out.event.type = Type::TouchUp;
    } else {
      reader.fail("expected \"down\", \"move\" or \"up\" after touch, got \"" + phase + "\"");
    }
    out.event.touchId = reader.number<int>(tokens, 3, "finger id");
    readPosition(reader, tokens, 4, out);
  } else if (verb == "text") {
    if (tokens.size() < 3 || !tokens[2].quoted)
      reader.fail("text needs a quoted string: text \"abc\"");
    reader.expectEnd(tokens, 3);
    out.event = InputEvent::typed(tokens[2].text);
  } else if (verb == "screen") {
    const int width = reader.number<int>(tokens, 2, "screen width", 1, kMaxScreenSide);
    const int height = reader.number<int>(tokens, 3, "screen height", 1, kMaxScreenSide);
    reader.expectEnd(tokens, 4);
    if (width <= 0 || height <= 0) reader.fail("the screen size must be positive");
    out.event = InputEvent::screenSize(width, height);
  } else {
    reader.fail("unknown event \"" + verb +
                "\" (expected key, button, move, wheel, touch, text or screen)");
  }
  return out;
}

void readHeader(const LineReader& reader, const std::vector<Token>& tokens,
                RecordingHeader& header) {
  const std::string& key = tokens[0].text;
  if (key == "ironfield-input") {
    if (reader.number<int>(tokens, 1, "format version") != 1)
      reader.fail("unsupported format version \"" + tokens[1].text + "\" (this build reads 1)");
    reader.expectEnd(tokens, 2);
  } else if (key == "scene") {
    header.scene = reader.rest(tokens, 1, "scene name");
  } else if (key == "level") {
    header.level = reader.number<int>(tokens, 1, "level index", 0, kMaxLevelIndex);
    reader.expectEnd(tokens, 2);
  } else if (key == "seed") {
    header.seed = reader.number<uint64_t>(tokens, 1, "seed");
    reader.expectEnd(tokens, 2);
  } else if (key == "screen") {
    header.screen = glm::ivec2(reader.number<int>(tokens, 1, "screen width", 1, kMaxScreenSide),
                               reader.number<int>(tokens, 2, "screen height", 1, kMaxScreenSide));
    reader.expectEnd(tokens, 3);
    if (header.screen->x <= 0 || header.screen->y <= 0)
      reader.fail("the screen size must be positive");
  } else if (key == "clock") {
    header.clock = reader.number<double>(tokens, 1, "clock seconds");
    reader.expectEnd(tokens, 2);
    if (!std::isfinite(*header.clock) || *header.clock < 0.0)
      reader.fail("the clock must be a finite number of seconds, 0 or more");
  } else if (key == "timescale") {
    header.timeScale = reader.number<float>(tokens, 1, "time scale");
    reader.expectEnd(tokens, 2);
    if (!std::isfinite(*header.timeScale) || *header.timeScale < 0.0f)
      reader.fail("the time scale must be a finite number, 0 or more");
  } else if (key == "random") {
    header.random = reader.rest(tokens, 1, "random generator state");
  } else if (key == "store-snapshot") {
    header.storeSnapshot = true;
    reader.expectEnd(tokens, 1);
  } else if (key == "store") {
    header.storeSnapshot = true;
    if (tokens.size() < 4 || !tokens[1].quoted)
      reader.fail("expected store \"<key>\" int|float|string <value>");
    StoredValue stored{tokens[1].text, 0};
    const std::string& type = tokens[2].text;
    if (type == "int") {
      stored.value = reader.number<std::int32_t>(tokens, 3, "stored int");
    } else if (type == "float") {
      stored.value = reader.number<float>(tokens, 3, "stored float");
    } else if (type == "string") {
      if (!tokens[3].quoted) reader.fail("a stored string is written in quotes");
      stored.value = tokens[3].text;
    } else {
      reader.fail("unknown stored type \"" + type + "\" (expected int, float or string)");
    }
    reader.expectEnd(tokens, 4);
    header.store.push_back(std::move(stored));
  } else {
    reader.fail("unknown header \"" + key +
                "\" (expected scene, level, seed, screen, clock, timescale, random, store-snapshot "
                "or store; "
                "event lines start with a frame number)");
  }
}

std::string formatNumber(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, end);
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string position(const RecordedEvent& e) {
  switch (e.source) {
    case PointSource::UiObject:
      return "ui " + quote(e.uiObject);
    case PointSource::World:
      return "world " + formatNumber(e.worldPoint.x) + " " + formatNumber(e.worldPoint.y) + " " +
             formatNumber(e.worldPoint.z);
    case PointSource::Screen:
      break;
  }
  return formatNumber(e.event.position.x) + " " + formatNumber(e.event.position.y);
}

}  // namespace

InputRecording InputRecording::parse(std::string_view text, const std::string& fileName) {
  InputRecording recording;
  int lineNumber = 0;
  size_t start = 0;
  bool sawEvent = false;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const LineReader reader(fileName, lineNumber);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const std::vector<Token> tokens = reader.tokenize(line);
    const bool isEvent = !tokens[0].quoted && !tokens[0].text.empty() && tokens[0].text[0] >= '0' &&
                         tokens[0].text[0] <= '9';
    if (!isEvent) {
      if (sawEvent) reader.fail("header line \"" + tokens[0].text + "\" after the first event");
      readHeader(reader, tokens, recording.header);
      continue;
    }
    RecordedEvent event = readEvent(reader, tokens);
    event.line = lineNumber;
    if (!recording.events.empty() && event.frame < recording.events.back().frame)
      reader.fail("frame " + std::to_string(event.frame) + " comes after frame " +
                  std::to_string(recording.events.back().frame) + "; frames must not go back");
    sawEvent = true;
    recording.events.push_back(std::move(event));
  }
  return recording;
}

InputRecording InputRecording::load(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error))
    throw RecordingError(file.string() + ": is a folder, not a recording", 0);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecordingError(file.string() + ": cannot be read", 0);
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string());
}

std::string InputRecording::toText() const {
  using Type = InputEvent::Type;
  std::string out = "ironfield-input 1\n";
  if (header.scene) out += "scene " + quote(*header.scene) + "\n";
  if (header.level) out += "level " + std::to_string(*header.level) + "\n";
  if (header.seed) out += "seed " + std::to_string(*header.seed) + "\n";
  if (header.screen)
    out += "screen " + std::to_string(header.screen->x) + " " + std::to_string(header.screen->y) +
           "\n";
  if (header.clock) {
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), *header.clock);
    out += "clock " + std::string(buffer, end) + "\n";
  }
  if (header.timeScale) out += "timescale " + formatNumber(*header.timeScale) + "\n";
  if (header.random) out += "random " + *header.random + "\n";
  if (header.storeSnapshot) out += "store-snapshot\n";
  for (const StoredValue& stored : header.store) {
    out += "store " + quote(stored.key) + " ";
    if (const auto* i = std::get_if<std::int32_t>(&stored.value))
      out += "int " + std::to_string(*i);
    else if (const auto* f = std::get_if<float>(&stored.value))
      out += "float " + formatNumber(*f);
    else
      out += "string " + quote(std::get<std::string>(stored.value));
    out += "\n";
  }
  for (const RecordedEvent& r : events) {
    const InputEvent& e = r.event;
    out += std::to_string(r.frame) + " ";
    switch (e.type) {
      case Type::KeyDown:
        out += std::string("key down ") + keyName(e.key);
        break;
      case Type::KeyUp:
        out += std::string("key up ") + keyName(e.key);
        break;
      case Type::ButtonDown:
        out += "button down " + std::to_string(e.button);
        break;
      case Type::ButtonUp:
        out += "button up " + std::to_string(e.button);
        break;
      case Type::PointerMove:
        out += "move " + position(r);
        break;
      case Type::Wheel:
        out += "wheel " + formatNumber(e.delta.y);
        if (e.delta.x != 0.0f) out += " " + formatNumber(e.delta.x);
        break;
      case Type::TouchDown:
      case Type::TouchMove:
      case Type::TouchUp: {
        const char* phase = e.type == Type::TouchDown   ? "down"
                            : e.type == Type::TouchMove ? "move"
                                                        : "up";
        out += std::string("touch ") + phase + " " + std::to_string(e.touchId) + " " + position(r);
        break;
      }
      case Type::Text:
        out += "text " + quote(e.text);
        break;
      case Type::ScreenSize:
        out += "screen " + std::to_string(e.size.x) + " " + std::to_string(e.size.y);
        break;
    }
    out += "\n";
  }
  return out;
}

bool InputRecording::save(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << toText();
  return static_cast<bool>(out);
}

}  // namespace platform

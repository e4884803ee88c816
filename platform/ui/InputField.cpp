#include "platform/ui/InputField.h"

#include "platform/ui/ControlEvent.h"

#include <cctype>
#include <cstring>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace platform::ui {

namespace {

// Splits UTF-8 text into code points (as byte strings).
std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

bool isAsciiLetterOrDigit(const std::string& c) {
  return c.size() == 1 && std::isalnum(static_cast<unsigned char>(c[0]));
}

// Whether `c` may follow `sofar` in a field of this content type.
bool accepts(ContentType type, const std::string& sofar, const std::string& c) {
  if (c.size() == 1 && std::iscntrl(static_cast<unsigned char>(c[0]))) return false;
  const char ch = c.size() == 1 ? c[0] : '\0';
  switch (type) {
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Password:
      return true;
    case ContentType::IntegerNumber:
      return std::isdigit(static_cast<unsigned char>(ch)) || (ch == '-' && sofar.empty());
    case ContentType::DecimalNumber:
      return std::isdigit(static_cast<unsigned char>(ch)) || (ch == '-' && sofar.empty()) ||
             (ch == '.' && sofar.find('.') == std::string::npos);
    case ContentType::Pin:
      return std::isdigit(static_cast<unsigned char>(ch));
    case ContentType::Alphanumeric:
      return isAsciiLetterOrDigit(c);
    case ContentType::Name:
      return c.size() > 1 || std::isalpha(static_cast<unsigned char>(ch)) || ch == ' ' ||
             ch == '\'' || ch == '-';
    case ContentType::EmailAddress: {
      if (isAsciiLetterOrDigit(c)) return true;
      if (ch == '@') return sofar.find('@') == std::string::npos;
      if (ch == '.') return !sofar.empty() && sofar.back() != '.';
      return ch != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", ch) != nullptr;
    }
  }
  return false;
}

}  // namespace

std::string InputField::filtered(const std::string& text) const {
  std::string out;
  int count = 0;
  for (const std::string& c : codePoints(text)) {
    if (characterLimit > 0 && count >= characterLimit) break;
    if (!accepts(contentType, out, c)) continue;
    out += c;
    ++count;
  }
  return out;
}

void InputField::setText(std::string text) {
  const std::string previous = text_;
  setTextWithoutNotify(std::move(text));
  if (text_ != previous) changed();
}

void InputField::setTextWithoutNotify(std::string text) {
  text_ = filtered(text);
  updateDisplay();
}

void InputField::changed() {
  updateDisplay();
  fireControlEvent(onValueChanged, changedHandlers_, text_);
}

void InputField::activate() {
  if (!isInteractable() || readOnly) return;
  focused_ = true;
}

void InputField::deactivate() {
  if (!focused_) return;
  focused_ = false;
  fireControlEvent(onEndEdit, endEditHandlers_, text_);
}

void InputField::onPointerDown(const PointerEvent& event) {
  Selectable::onPointerDown(event);
  if (event.button == 0) activate();
}

void InputField::onDisable() {
  Selectable::onDisable();
  deactivate();
}

void InputField::update() {
  if (!focused_ || focusedByTabFrame_ == Time::frameCount) return;
  const Input& input = Input::instance();
  std::string edited = text_;
  if (input.getKeyDown(KeyCode::Backspace) && !edited.empty()) {
    auto points = codePoints(edited);
    points.pop_back();
    edited.clear();
    for (const std::string& p : points)
      edited += p;
  }
  edited += input.inputString();
  edited = filtered(edited);
  if (edited != text_) {
    text_ = std::move(edited);
    changed();
  }
  if (input.getKeyDown(KeyCode::Return) || input.getKeyDown(KeyCode::KeypadEnter)) {
    deactivate();
    const std::string submitted = text_;
    const auto bindings = onSubmit;
    const auto handlers = submitHandlers_;
    for (const OperationBinding& b : bindings)
      b.invokeWith(submitted);
    for (const Handler& h : handlers)
      h(submitted);
  } else if (input.getKeyDown(KeyCode::Escape)) {
    deactivate();
  } else if (input.getKeyDown(KeyCode::Tab)) {
    InputField* next = tabNext.get();
    if (!next || next == this || !next->isActiveAndEnabled()) return;
    // Selecting the next field ends this edit, and a later press elsewhere ends the next one.
    scene().system<EventSystem>().setSelected(&next->gameObject());
    deactivate();
    next->activate();
    if (next->isFocused()) next->focusedByTabFrame_ = Time::frameCount;
  }
}

std::string InputField::displayedText() const {
  if (contentType != ContentType::Password && contentType != ContentType::Pin) return text_;
  std::string masked;
  for (size_t i = 0; i < codePoints(text_).size(); ++i)
    masked += asteriskChar;
  return masked;
}

void InputField::updateDisplay() {
  if (Text* t = textComponent.get()) t->text = displayedText();
  if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

}  // namespace platform::ui

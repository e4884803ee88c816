#pragma once
// A one-line text entry. A press on it starts editing; while editing, typed text is appended (kept
// to what the content type allows), backspace removes the last character, and return, escape or a
// press elsewhere end the edit, which runs onEndEdit with the text; return also runs onSubmit, and
// tab moves the edit on to the field named as next. Passwords show as asterisks.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Text;

/// What a field accepts.
enum class ContentType {
  Standard,
  Autocorrected,
  IntegerNumber,
  DecimalNumber,
  Alphanumeric,
  Name,
  EmailAddress,
  Password,
  Pin,
};

/// A text entry control.
class InputField : public Selectable {
 public:
  using Handler = std::function<void(const std::string& text)>;

  ContentType contentType = ContentType::Standard;
  /// Most characters kept; 0 for no limit.
  int characterLimit = 0;
  bool readOnly = false;
  /// Shows the text (masked for passwords).
  Ref<Text> textComponent;
  /// Shown while the text is empty.
  Ref<Graphic> placeholder;
  /// Shown in place of each character of a password.
  std::string asteriskChar = "*";
  /// Calls made on every change, given the text.
  std::vector<OperationBinding> onValueChanged;
  /// Calls made when an edit ends, given the text.
  std::vector<OperationBinding> onEndEdit;
  /// Calls made after onEndEdit when return (or keypad enter) ended the edit, given the text.
  std::vector<OperationBinding> onSubmit;
  /// The field tab moves the edit to; none keeps the edit here.
  Ref<InputField> tabNext;

  const std::string& text() const { return text_; }
  /// Replaces the text (filtered by the content type); a change runs the value-changed calls.
  void setText(std::string text);
  void setTextWithoutNotify(std::string text);
  bool isFocused() const { return focused_; }
  /// Starts editing.
  void activate();
  /// Ends editing and runs the end-edit calls.
  void deactivate();
  void addValueChangedHandler(Handler handler) { changedHandlers_.push_back(std::move(handler)); }
  void addEndEditHandler(Handler handler) { endEditHandlers_.push_back(std::move(handler)); }
  void addSubmitHandler(Handler handler) { submitHandlers_.push_back(std::move(handler)); }
  /// What the text component shows: the text, or the mask for passwords and pins.
  std::string displayedText() const;

  void onPointerDown(const PointerEvent& event) override;
  void onDeselect() override { deactivate(); }

  template <class V>
  void visit(V& v) {
    visitSelectable(v);
    v("text", text_);
    v("contentType", contentType);
    v("characterLimit", characterLimit);
    v("readOnly", readOnly);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("asteriskChar", asteriskChar);
    v("onValueChanged", onValueChanged);
    v("onEndEdit", onEndEdit);
    v("onSubmit", onSubmit);
    v("tabNext", tabNext);
  }

 protected:
  void onEnable() override { updateDisplay(); }
  void onDisable() override;
  /// Reads the keyboard while editing.
  void update() override;

 private:
  std::string filtered(const std::string& text) const;
  void changed();
  void updateDisplay();

  std::string text_;
  bool focused_ = false;
  std::vector<Handler> changedHandlers_;
  std::vector<Handler> endEditHandlers_;
  std::vector<Handler> submitHandlers_;
  // Frame in which tab brought the edit here: that frame's keys were meant for the previous field.
  uint64_t focusedByTabFrame_ = ~uint64_t{0};
};

template <>
struct EnumNames<ContentType> {
  static constexpr std::array names = {"Standard",      "Autocorrected", "IntegerNumber",
                                       "DecimalNumber", "Alphanumeric",  "Name",
                                       "EmailAddress",  "Password",      "Pin"};
};

}  // namespace platform::ui

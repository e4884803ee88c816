#pragma once
// A control showing one of several options. A click opens the option list: a copy of the template
// named "Dropdown List", a child canvas of this object sorted above everything, holding one toggle
// per option after the template's own (inactive) item toggle, and a full-screen "Blocker" below it
// that closes the list when the pointer clicks elsewhere. Choosing an interactable option sets the
// value (running onValueChanged with it) and closes the list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"

namespace platform::ui {

class Image;
class RectTransform;
class Text;
class Toggle;

/// One entry of a dropdown.
struct DropdownOption {
  std::string text;
  std::shared_ptr<Sprite> image;

  template <class V>
  void visit(V& v) {
    v("text", text);
    v("image", image);
  }
};

/// A choice among options with a pop-up list.
class Dropdown : public Selectable, public PointerClickHandler {
 public:
  using Handler = std::function<void(int value)>;
  /// Sort order of the open list's canvas; the blocker sits one below.
  static constexpr int kListSortingOrder = 30000;

  std::vector<DropdownOption> options;
  /// The list's template, kept inactive; none builds a plain one on first show (written
  /// "template").
  Ref<RectTransform> templateRect;
  /// Shows the chosen option's text and image.
  Ref<Text> captionText;
  Ref<Image> captionImage;
  /// The label and image inside the template's item that each option's copy fills in.
  Ref<Text> itemText;
  Ref<Image> itemImage;
  /// Calls made when the value changes, given the new value when they take an int.
  std::vector<OperationBinding> onValueChanged;

  /// Index of the chosen option.
  int value() const { return value_; }
  /// Chooses an option (clamped to the options); a change runs the value-changed calls.
  void setValue(int value);
  void setValueWithoutNotify(int value);
  /// Writes the chosen option into the caption.
  void refreshShownValue();
  void addValueChangedHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
  void addOptions(const std::vector<std::string>& texts);
  void clearOptions();

  /// Opens the list (when interactable and not already open).
  void show();
  /// Closes the list; it is removed at the end of the frame.
  void hide();
  bool isShown() const { return list_.get() != nullptr; }
  /// The open list object, or nullptr.
  GameObject* list() const { return list_.get(); }
  /// Toggles of the open list, inactive ones included: [0] is the item template, [i] option i − 1.
  std::vector<Toggle*> listToggles() const;
  /// Makes an option of the open list choosable or not.
  void setOptionInteractable(int option, bool interactable);

  void onPointerClick(const PointerEvent& event) override;

  template <class V>
  void visit(V& v) {
    visitSelectable(v);
    v("options", options);
    v("value", value_);
    v("template", templateRect);
    v("captionText", captionText);
    v("captionImage", captionImage);
    v("itemText", itemText);
    v("itemImage", itemImage);
    v("onValueChanged", onValueChanged);
  }

 protected:
  void start() override { refreshShownValue(); }
  void onDisable() override;

 private:
  void selectItem(int option);
  GameObject& ensureTemplate();
  void makeBlocker(int sortingOrder);

  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
  std::vector<Handler> handlers_;
};

}  // namespace platform::ui

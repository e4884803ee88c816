#pragma once
// An on/off control: a click flips it while it is interactable; its checkmark graphic is enabled
// while it is on. A dropdown's open list is made of toggles.

#include <functional>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

/// A checkbox-like control.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  using Handler = std::function<void(bool isOn)>;

  /// Enabled while on.
  Ref<Graphic> graphic;
  /// Calls made when the state changes, given the new state when they take a bool.
  std::vector<OperationBinding> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Sets the state; a change runs the value-changed calls.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void addValueChangedHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

  void onPointerClick(const PointerEvent& event) override;

  template <class V>
  void visit(V& v) {
    visitSelectable(v);
    v("isOn", isOn_);
    v("graphic", graphic);
    v("onValueChanged", onValueChanged);
  }

 protected:
  void onEnable() override { updateGraphic(); }

 private:
  void updateGraphic();
  bool isOn_ = false;
  std::vector<Handler> handlers_;
};

}  // namespace platform::ui

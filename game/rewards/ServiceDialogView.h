#pragma once
// Draws the services' dialog on top (a purchase confirmation, the share sheet, the rate popup) as
// a copy of the "ServiceDialog" prefab under its own object, and reports the button the player
// presses. Escape and the close box give the dialog's cancel answer. Short notices show below.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

/// The scene's view of ServiceDialogs.
class ServiceDialogView : public platform::Behaviour {
 public:
  /// The dialog prefab: "Window/Title" and "Window/Body" texts, a "Window/Close" button and a
  /// "Window/Buttons" row that receives one copy of "ServiceDialogButton" per answer.
  std::string dialogPrefab = "ServiceDialog";
  std::string buttonPrefab = "ServiceDialogButton";
  /// A short notice: a "Text" below its root.
  std::string noticePrefab = "ServiceNotice";

  template <class V>
  void visit(V& v) {
    v("dialogPrefab", dialogPrefab);
    v("buttonPrefab", buttonPrefab);
    v("noticePrefab", noticePrefab);
  }

  /// Id of the dialog drawn now, 0 when none.
  int shownDialog() const { return shown_; }

 protected:
  void update() override;
  void onDisable() override;

 private:
  void show(int id);
  void showNotice(const std::string& text);

  int shown_ = 0;
  platform::Ref<platform::GameObject> copy_;
  std::string shownNotice_;
  platform::Ref<platform::GameObject> notice_;
};

}  // namespace game

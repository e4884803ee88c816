#include "game/rewards/ServiceDialogView.h"

#include "platform/assets/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

using namespace platform;

namespace {

ui::Text* textAt(GameObject& root, const char* path) {
  Transform* found = root.transform().find(path);
  return found ? found->gameObject().getComponent<ui::Text>() : nullptr;
}

}  // namespace

void ServiceDialogView::update() {
  ServiceDialogs& dialogs = ServiceDialogs::instance();
  if (shown_ && Input::instance().getKeyDown(KeyCode::Escape)) dialogs.cancel(shown_);
  const int top = dialogs.topId();
  if (top != shown_) show(top);
  // Notices count real time: they go away also while the game is paused.
  dialogs.tick(Time::unscaledDeltaTime);
  if (dialogs.notice() != shownNotice_) showNotice(dialogs.notice());
}

void ServiceDialogView::showNotice(const std::string& text) {
  if (GameObject* old = notice_.get()) scene().destroy(old);
  notice_ = nullptr;
  shownNotice_ = text;
  if (text.empty()) return;
  GameObject& copy = scene().instantiate(Resources::instance().prefab(noticePrefab), &transform());
  copy.name = noticePrefab;
  notice_ = &copy;
  if (ui::Text* label = textAt(copy, "Text")) label->text = text;
}

void ServiceDialogView::onDisable() {
  if (GameObject* copy = copy_.get()) scene().destroy(copy);
  if (GameObject* notice = notice_.get()) scene().destroy(notice);
  copy_ = nullptr;
  notice_ = nullptr;
  shown_ = 0;
  shownNotice_.clear();
}

void ServiceDialogView::show(int id) {
  if (GameObject* old = copy_.get()) scene().destroy(old);
  copy_ = nullptr;
  shown_ = id;
  const ServiceDialog* dialog = ServiceDialogs::instance().find(id);
  if (!dialog) return;
  GameObject& copy = scene().instantiate(Resources::instance().prefab(dialogPrefab), &transform());
  copy.name = dialogPrefab;
  copy_ = &copy;
  if (ui::Text* title = textAt(copy, "Window/Title")) title->text = dialog->title;
  if (ui::Text* body = textAt(copy, "Window/Body")) body->text = dialog->body;
  if (Transform* close = copy.transform().find("Window/Close")) {
    if (auto* button = close->gameObject().getComponent<ui::Button>())
      button->addClickHandler([id] { ServiceDialogs::instance().cancel(id); });
  }
  Transform* row = copy.transform().find("Window/Buttons");
  if (!row) return;
  GameObject& buttonOriginal = Resources::instance().prefab(buttonPrefab);
  for (int i = 0; i < static_cast<int>(dialog->buttons.size()); ++i) {
    GameObject& b = scene().instantiate(buttonOriginal, row);
    // Named after its caption, so recorded input can press it by path.
    b.name = dialog->buttons[i];
    if (ui::Text* caption = b.getComponentInChildren<ui::Text>())
      caption->text = dialog->buttons[i];
    if (auto* button = b.getComponent<ui::Button>())
      button->addClickHandler([id, i] { ServiceDialogs::instance().answer(id, i); });
  }
}

}  // namespace game

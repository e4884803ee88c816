#include "platform/services/ServiceDialogs.h"

#include <algorithm>

namespace platform {

ServiceDialogs& ServiceDialogs::instance() {
  // Never destroyed: services that outlive it at exit may still close their dialogs.
  static ServiceDialogs* dialogs = new ServiceDialogs;
  return *dialogs;
}

int ServiceDialogs::open(ServiceDialog dialog) {
  const int id = nextId_++;
  open_.push_back({id, std::move(dialog)});
  return id;
}

int ServiceDialogs::topId() const {
  return open_.empty() ? 0 : open_.back().id;
}

const ServiceDialog* ServiceDialogs::find(int id) const {
  for (const Entry& entry : open_)
    if (entry.id == id) return &entry.dialog;
  return nullptr;
}

bool ServiceDialogs::answer(int id, int answer) {
  auto it = std::find_if(open_.begin(), open_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == open_.end()) return false;
  ServiceDialog dialog = std::move(it->dialog);
  // Closed before the callback runs: it may open the next dialog.
  open_.erase(it);
  if (answer < 0 || answer >= static_cast<int>(dialog.buttons.size())) answer = dialog.cancelAnswer;
  if (dialog.onAnswer) dialog.onAnswer(answer);
  return true;
}

bool ServiceDialogs::cancel(int id) {
  const ServiceDialog* dialog = find(id);
  return dialog && answer(id, dialog->cancelAnswer);
}

void ServiceDialogs::discard(int id) {
  std::erase_if(open_, [id](const Entry& e) { return e.id == id; });
}

void ServiceDialogs::clear() {
  open_.clear();
  notice_.clear();
  noticeSeconds_ = 0.0f;
}

void ServiceDialogs::notify(std::string text, float seconds) {
  notice_ = std::move(text);
  noticeSeconds_ = seconds;
}

void ServiceDialogs::tick(float realSeconds) {
  if (notice_.empty()) return;
  noticeSeconds_ -= realSeconds;
  if (noticeSeconds_ <= 0.0f) notice_.clear();
}

}  // namespace platform

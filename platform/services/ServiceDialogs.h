#pragma once
// Modal dialogs that services open over the game (a purchase confirmation, the share sheet, the
// rate popup). A service describes the dialog; the scene's dialog view draws the one on top and
// reports the button pressed. Every dialog has a cancel answer, given when it is closed any other
// way, so none can be left open for good.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// What a service asks the player.
struct ServiceDialog {
  std::string title;
  std::string body;
  /// Button captions, left to right; the answer is the index of the one pressed.
  std::vector<std::string> buttons;
  /// The answer when the dialog is closed without a button (Escape, its close box).
  int cancelAnswer = 0;
  /// Called once with the answer, on the main thread.
  std::function<void(int answer)> onAnswer;
};

/// The open dialogs, newest on top.
class ServiceDialogs {
 public:
  static ServiceDialogs& instance();

  /// Opens a dialog on top of the others; returns its id (never 0).
  int open(ServiceDialog dialog);
  /// Id of the dialog on top, 0 when none is open.
  int topId() const;
  /// The dialog with this id, or nullptr once it is answered.
  const ServiceDialog* find(int id) const;
  /// Answers dialog `id` with button `answer` (out of range: its cancel answer) and closes it.
  /// False when no such dialog is open.
  bool answer(int id, int answer);
  /// Closes dialog `id` with its cancel answer.
  bool cancel(int id);
  /// Closes dialog `id` without an answer (its service is going away).
  void discard(int id);
  /// Closes every dialog without answering (tests).
  void clear();

  /// Shows a short notice that needs no answer ("Copied to the clipboard") for `seconds`.
  void notify(std::string text, float seconds = 2.0f);
  /// The notice shown now, "" when none.
  const std::string& notice() const { return notice_; }
  /// Lets real seconds pass for the notice (the dialog view, each frame).
  void tick(float realSeconds);

 private:
  struct Entry {
    int id;
    ServiceDialog dialog;
  };
  std::vector<Entry> open_;
  int nextId_ = 1;
  std::string notice_;
  float noticeSeconds_ = 0.0f;
};

}  // namespace platform

#pragma once
// The system clipboard as the services use it. The windowed game installs the desktop's clipboard;
// without one the text is only kept here, so tests and headless runs can read it back.

#include <functional>
#include <string>

namespace platform {

/// Text copied for the player.
class Clipboard {
 public:
  using Writer = std::function<bool(const std::string& text)>;

  Clipboard() = delete;

  /// Puts `text` on the clipboard; false when the system clipboard refused it (it is kept here
  /// all the same).
  static bool setText(const std::string& text);
  /// The text last copied this run.
  static const std::string& lastText();
  /// Where copied text goes from now on (the desktop clipboard); empty: nowhere but here.
  static void install(Writer writer);
  /// Forgets the writer and the last text (tests).
  static void reset();
};

}  // namespace platform

#pragma once
// The share sheet the game calls: a subject, a text and a link to share, and a callback that comes
// once, when the sheet is finished, with what happened and where the share went.

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// How a share ended.
enum class ShareResult { Shared, Dismissed };
/// Member name of a result ("Shared").
const char* shareResultName(ShareResult result);

/// The share sheet.
class ShareSheet {
 public:
  using Callback = std::function<void(ShareResult result, const std::string& target)>;

  virtual ~ShareSheet() = default;

  /// The process-wide sheet (the desktop one unless another was installed).
  static ShareSheet& instance();
  /// Replaces the process-wide sheet (tests, other platforms).
  static void install(std::unique_ptr<ShareSheet> sheet);

  /// Opens the sheet; `done` runs once on the main thread when it closes.
  virtual void share(const std::string& subject, const std::string& text, const std::string& link,
                     Callback done) = 0;
};

/// The desktop's sheet: a dialog of the game's own that copies the text and link to the clipboard
/// (with a short notice) or opens the link in the browser.
class DesktopShareSheet : public ShareSheet {
 public:
  /// Answers of its dialog, left to right.
  static constexpr int kCopy = 0;
  static constexpr int kOpen = 1;
  static constexpr int kClose = 2;

  void share(const std::string& subject, const std::string& text, const std::string& link,
             Callback done) override;
};

}  // namespace platform

#include "platform/services/ShareSheet.h"

#include "platform/services/Clipboard.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/ServiceDialogs.h"
#include "platform/services/UrlOpener.h"

namespace platform {

namespace {
std::unique_ptr<ShareSheet>& slot() {
  static std::unique_ptr<ShareSheet> sheet;
  return sheet;
}
}  // namespace

ShareSheet& ShareSheet::instance() {
  if (!slot()) slot() = std::make_unique<DesktopShareSheet>();
  return *slot();
}

void ShareSheet::install(std::unique_ptr<ShareSheet> sheet) {
  slot() = std::move(sheet);
}

const char* shareResultName(ShareResult result) {
  return result == ShareResult::Shared ? "Shared" : "Dismissed";
}

void DesktopShareSheet::share(const std::string& subject, const std::string& text,
                              const std::string& link, Callback done) {
  ServiceDialog dialog;
  dialog.title = subject;
  dialog.body = text + "\n" + link;
  dialog.buttons = {"Copy link", "Open in browser", "Close"};
  dialog.cancelAnswer = kClose;
  dialog.onAnswer = [text, link, done = std::move(done)](int answer) {
    ShareResult result = ShareResult::Dismissed;
    std::string target;
    if (answer == kCopy) {
      Clipboard::setText(text + " " + link);
      ServiceDialogs::instance().notify("Copied to the clipboard");
      result = ShareResult::Shared;
      target = "clipboard";
    } else if (answer == kOpen && UrlOpener::open(link)) {
      result = ShareResult::Shared;
      target = "browser";
    }
    MainThreadQueue::instance().post([done, result, target] {
      if (done) done(result, target);
    });
  };
  ServiceDialogs::instance().open(std::move(dialog));
}

}  // namespace platform

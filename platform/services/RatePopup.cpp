#include "platform/services/RatePopup.h"

#include <chrono>

#include "platform/services/ServiceDialogs.h"
#include "platform/services/UrlOpener.h"
#include "platform/store/PrefsStore.h"

namespace platform {

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

std::unique_ptr<RatePopup>& slot() {
  static std::unique_ptr<RatePopup> popup;
  return popup;
}

std::int64_t systemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RatePopup& RatePopup::instance() {
  if (!slot()) slot() = std::make_unique<LocalRatePopup>();
  return *slot();
}

void RatePopup::install(std::unique_ptr<RatePopup> popup) {
  slot() = std::move(popup);
}

LocalRatePopup::LocalRatePopup(RatePopupConfig config) : config_(std::move(config)) {
  if (!config_.now) config_.now = systemNow;
}

LocalRatePopup::~LocalRatePopup() {
  if (dialog_) ServiceDialogs::instance().discard(dialog_);
}

void LocalRatePopup::countLaunch() {
  if (launchCounted_) return;
  launchCounted_ = true;
  PrefsStore& store = PrefsStore::instance();
  store.setInt(kNrOfSessions, store.getInt(kNrOfSessions) + 1);
  // Times are kept as seconds since 1970 in an int: good until 2038, then the popup simply asks.
  if (!store.hasKey(kTimeSinceStart))
    store.setInt(kTimeSinceStart, static_cast<std::int32_t>(config_.now()));
}

bool LocalRatePopup::isDue() {
  countLaunch();
  const PrefsStore& store = PrefsStore::instance();
  if (store.getInt(kFirstShow) != 0) return false;  // rated or declined: never again
  const std::int64_t now = config_.now();
  if (store.getInt(kNrOfSessions) < config_.launchesUntilPrompt) return false;
  if (now - store.getInt(kTimeSinceStart) < config_.daysUntilPrompt * kDay) return false;
  if (store.hasKey(kTimeSinceOpen) &&
      now - store.getInt(kTimeSinceOpen) < config_.daysAfterLater * kDay)
    return false;
  return true;
}

void LocalRatePopup::showIfDue() {
  if (isDue()) showNow();
}

void LocalRatePopup::showNow() {
  countLaunch();
  if (dialog_ && ServiceDialogs::instance().find(dialog_)) return;  // already open
  PrefsStore& store = PrefsStore::instance();
  store.setInt(kNrOfEvents, store.getInt(kNrOfEvents) + 1);
  ServiceDialog dialog;
  dialog.title = "Enjoying Ironfield?";
  dialog.body = "A rating helps other players find the game.\nIt only takes a moment.";
  dialog.buttons = {"Rate now", "Later", "No thanks"};
  dialog.cancelAnswer = kLater;
  dialog.onAnswer = [this](int answer) { answered(answer); };
  dialog_ = ServiceDialogs::instance().open(std::move(dialog));
}

void LocalRatePopup::answered(int answer) {
  dialog_ = 0;
  PrefsStore& store = PrefsStore::instance();
  if (answer == kLater) {
    store.setInt(kTimeSinceOpen, static_cast<std::int32_t>(config_.now()));
    return;
  }
  store.setInt(kFirstShow, 1);
  if (answer == kRate) UrlOpener::open(config_.storePage);
}

}  // namespace platform

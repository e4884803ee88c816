#include "game/rewards/DailyRewardsPanel.h"

#include <string>

#include "game/data/StoreKeys.h"
#include "platform/assets/Resources.h"
#include "platform/core/Scene.h"
#include "platform/services/DailyRewardsService.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Sprite.h"

namespace game {

using platform::DailyRewardsService;

namespace {

std::shared_ptr<platform::ui::Sprite> pictureOf(const platform::DailyReward& reward) {
  if (reward.picture.empty()) return nullptr;
  try {
    return platform::Resources::instance().load<platform::ui::Sprite>(reward.picture);
  } catch (const std::exception&) {
    return nullptr;  // a reward without its picture still pays
  }
}

platform::ui::Text* textUnder(platform::GameObject& root, const char* path) {
  platform::Transform* found = root.transform().find(path);
  return found ? found->gameObject().getComponent<platform::ui::Text>() : nullptr;
}

}  // namespace

void DailyRewardsPanel::onEnable() {
  subscription_ =
      DailyRewardsService::instance().subscribeClaimPrize([this](int day) { OnClaimPrize(day); });
  refresh();
}

void DailyRewardsPanel::onDisable() {
  DailyRewardsService::instance().unsubscribeClaimPrize(subscription_);
  subscription_ = 0;
}

void DailyRewardsPanel::claim() {
  DailyRewardsService::instance().claim();
  refresh();
}

void DailyRewardsPanel::OnClaimPrize(int day) {
  if (platform::GameObject* box = rewardBox.get()) box->setActive(true);
  const platform::DailyReward reward = DailyRewardsService::instance().rewardOf(day);
  if (platform::ui::Image* image = rewardImage.get()) image->sprite = pictureOf(reward);
  std::string_view key;
  if (reward.unit == "Gems")
    key = StoreKeys::kPlayerGems;
  else if (reward.unit == "Attack Potion")
    key = StoreKeys::kAtkPotions;
  else if (reward.unit == "Health Potion")
    key = StoreKeys::kDefPotions;
  if (!key.empty()) {
    platform::PrefsStore& store = platform::PrefsStore::instance();
    store.setInt(key, store.getInt(key) + reward.count);
  }
  if (platform::ui::Text* text = rewardText.get()) {
    text->text = reward.count >= 1
                     ? "You got " + std::to_string(reward.count) + " " + reward.unit + "!"
                     : "You got " + reward.unit + "!";
  }
}

void DailyRewardsPanel::open() {
  gameObject().setActive(true);
}

void DailyRewardsPanel::close() {
  gameObject().setActive(false);
}

void DailyRewardsPanel::closeRewardBox() {
  if (platform::GameObject* box = rewardBox.get()) box->setActive(false);
}

void DailyRewardsPanel::refresh() {
  const DailyRewardsService& service = DailyRewardsService::instance();
  const int claimable = service.claimableDay();
  // The streak as it stands: the days taken in a row up to the last claim, unless it is broken.
  const int last = service.lastClaimedDay();
  const int taken = claimable == 0 ? last : claimable - 1;
  if (platform::ui::Button* button = claimButton.get()) button->interactable = claimable != 0;
  if (platform::ui::Text* text = status.get())
    text->text = claimable != 0
                     ? "Day " + std::to_string(claimable) + " is ready!"
                     : "Come back tomorrow for day " +
                           std::to_string(
                               last >= static_cast<int>(service.rewards().size()) ? 1 : last + 1) +
                           "!";
  platform::Transform* container = days.get();
  platform::GameObject* tile = dayTile.get();
  if (!container || !tile) return;
  for (platform::Transform* child : container->children())
    scene().destroy(&child->gameObject());
  for (const platform::DailyReward& reward : service.rewards()) {
    platform::GameObject& copy = scene().instantiate(*tile, container);
    copy.name = "Day " + std::to_string(reward.day);
    copy.setActive(true);
    if (platform::ui::Image* background = copy.getComponent<platform::ui::Image>())
      background->color = reward.day <= taken       ? takenColor
                          : reward.day == claimable ? todayColor
                                                    : laterColor;
    if (platform::Transform* picture = copy.transform().find("Picture"))
      if (auto* image = picture->gameObject().getComponent<platform::ui::Image>())
        image->sprite = pictureOf(reward);
    if (platform::ui::Text* day = textUnder(copy, "Day"))
      day->text = "Day " + std::to_string(reward.day);
    if (platform::ui::Text* count = textUnder(copy, "Count"))
      count->text = std::to_string(reward.count) + " " + reward.unit;
    if (platform::Transform* mark = copy.transform().find("Taken"))
      mark->gameObject().setActive(reward.day <= taken);
  }
}

}  // namespace game

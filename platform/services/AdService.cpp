#include "platform/services/AdService.h"

#include "platform/services/HouseAdService.h"

namespace platform {

namespace {
std::unique_ptr<AdService>& slot() {
  static std::unique_ptr<AdService> service;
  return service;
}
}  // namespace

AdService& AdService::instance() {
  if (!slot()) slot() = std::make_unique<HouseAdService>(HouseAdConfig::fromEnvironment());
  return *slot();
}

void AdService::install(std::unique_ptr<AdService> service) {
  slot() = std::move(service);
}

const char* adEventName(AdEvent event) {
  switch (event) {
    case AdEvent::AdError:
      return "AdError";
    case AdEvent::AdOpened:
      return "AdOpened";
    case AdEvent::AdClosed:
      return "AdClosed";
    case AdEvent::AdReward:
      return "AdReward";
  }
  return "Unknown";
}

std::string AdServiceError::toString() const {
  return "AdServiceError(code: " + std::to_string(code) + ", message: " + message + ")";
}

}  // namespace platform

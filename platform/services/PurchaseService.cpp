#include "platform/services/PurchaseService.h"

#include "platform/services/LocalPurchaseService.h"

namespace platform {

namespace {
std::unique_ptr<PurchaseService>& slot() {
  static std::unique_ptr<PurchaseService> service;
  return service;
}
}  // namespace

PurchaseService& PurchaseService::instance() {
  if (!slot()) slot() = std::make_unique<LocalPurchaseService>(LocalStoreConfig::fromEnvironment());
  return *slot();
}

void PurchaseService::install(std::unique_ptr<PurchaseService> service) {
  slot() = std::move(service);
}

const char* reasonName(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable:
      return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown:
      return "AppNotKnown";
  }
  return "Unknown";
}

const char* reasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
      return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
      return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
      return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction:
      return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

}  // namespace platform

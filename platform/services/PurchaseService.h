#pragma once
// The in-app purchase store the game calls: a configuration of products by id and type, an
// initialisation whose outcome reaches a listener later, a store controller that looks products up
// and starts purchases, and the listener's purchase callbacks. Callbacks run on the main thread
// between frames.

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// How a product may be bought: a consumable can be bought again and again.
enum class ProductType { Consumable, NonConsumable, Subscription };

/// Why an initialisation failed.
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
/// Member name of a reason ("NoProductsAvailable"), as log lines print it.
const char* reasonName(InitializationFailureReason reason);

/// Why a purchase failed.
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
/// Member name of a reason ("UserCancelled"), as log lines print it.
const char* reasonName(PurchaseFailureReason reason);

/// What the listener answers for a delivered purchase.
enum class PurchaseProcessingResult {
  Complete,  ///< delivered: the store forgets the purchase
  Pending    ///< not delivered yet: the store keeps it and hands it over again
};

/// A product's identity: the id the game uses and the id in the store's console.
struct ProductDefinition {
  std::string id;
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
};

/// What the store says about a product for display.
struct ProductMetadata {
  std::string localizedPriceString;  ///< "0,99 €", formatted for the player's locale
  std::string localizedTitle;
  std::string isoCurrencyCode;
};

/// A product of the store.
struct Product {
  ProductDefinition definition;
  ProductMetadata metadata;
  bool availableToPurchase = false;
  /// Transaction of the purchase being delivered; empty elsewhere.
  std::string transactionID;
};

/// Products to ask the store for, for one store module.
struct ConfigurationBuilder {
  std::string module = "standard";
  std::vector<ProductDefinition> products;
  /// Adds a product whose store-specific id is its id.
  ConfigurationBuilder& AddProduct(const std::string& id, ProductType type) {
    products.push_back({id, id, type});
    return *this;
  }
};

/// The purchase handed to the listener.
struct PurchaseEventArgs {
  Product purchasedProduct;
};

/// Products and purchases of an initialised store.
class StoreController {
 public:
  virtual ~StoreController() = default;
  /// Every product the store knows, in configuration order.
  virtual const std::vector<Product>& products() const = 0;
  /// The product with this id, or nullptr.
  virtual const Product* WithID(const std::string& id) const = 0;
  /// Starts buying `product`; the outcome reaches the listener.
  virtual void InitiatePurchase(const Product& product) = 0;
  /// Finishes a purchase the listener answered pending.
  virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

/// Store-specific extensions handed over with the controller.
class StoreExtensions {
 public:
  virtual ~StoreExtensions() = default;
};

/// Receives the store's callbacks.
class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(StoreController& controller, StoreExtensions& extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchase) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

/// The purchase store.
class PurchaseService {
 public:
  virtual ~PurchaseService() = default;

  /// The process-wide store (the local store unless another one was installed).
  static PurchaseService& instance();
  /// Replaces the process-wide store (tests, other backends).
  static void install(std::unique_ptr<PurchaseService> service);

  /// Starts initialising with these products; the outcome reaches `listener` later. The store
  /// keeps the listener for the rest of the run.
  virtual void Initialize(std::shared_ptr<StoreListener> listener,
                          const ConfigurationBuilder& configuration) = 0;
  /// Advances the store's own clock by real seconds.
  virtual void tick(float realSeconds) = 0;
};

}  // namespace platform

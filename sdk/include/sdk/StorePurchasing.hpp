#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/SdkStandIn.hpp"

namespace sdk {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    UserCancelled,
};
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason);

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    double localizedPrice = 0;
    std::string isoCurrencyCode;
};

struct PurchasedProduct {
    ProductDefinition definition;
    ProductMetadata metadata;
    std::string transactionId;
    // JSON text: {"Store", "TransactionID", "Payload"}, where "Payload" is the JSON text of
    // {"json": the purchase's own JSON text, "signature": its signature in base 64}.
    std::string receipt;
};

struct StoreListener {
    // Also for a restored purchase (delivered again because it was never confirmed).
    std::function<void(const PurchasedProduct&)> onPurchaseCompleted;
    std::function<void(const std::string& productId, PurchaseFailureReason)> onPurchaseFailed;
};

// Stand-in for the store purchasing integration. Every product costs "price" in "currency";
// a purchase completes or fails after "latency". The "purchase" setting starts one, so the
// driver can buy without a store screen. A completed purchase stays pending until a listener
// confirms it; RestorePurchases (the "restore" setting) delivers every pending one again to the
// added listeners, as a store does at start for purchases the app never finished.
class StorePurchasing : public SdkStandIn {
  public:
    explicit StorePurchasing(SdkEnvironment& env);

    void SetListener(StoreListener listener);
    // Further listeners, told after the one set above, in the order added; the id removes one.
    int AddListener(StoreListener listener);
    void RemoveListener(int id);
    // The purchase is delivered and needs no restoring.
    void ConfirmPendingPurchase(const std::string& transactionId);
    void RestorePurchases();
    size_t PendingCount() const { return unconfirmed_.size(); }
    // One purchase at a time; a second one fails with ExistingPurchasePending.
    void InitiatePurchase(std::string_view productId);

  private:
    void Complete(const std::string& productId);
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    std::string MakeReceipt(const std::string& productId, const std::string& transactionId) const;

    // A restored purchase skips the listener set first (revenue is reported once, at completion).
    void Deliver(const PurchasedProduct& product, bool toFirst);

    StoreListener listener_;
    std::vector<std::pair<int, StoreListener>> listeners_;
    int nextListener_ = 1;
    std::vector<PurchasedProduct> unconfirmed_;
    std::optional<std::string> pending_;
    std::uint64_t transactions_ = 0;

    bool reachable_ = true;
    double latency_ = 1.0;
    double purchaseFailure_ = 0;
    double price_ = 0.99;
    std::string currency_ = "USD";
    std::string productType_ = "consumable";
};

}  // namespace sdk

/*
 * Imitates an in-app store: a purchase is started, waits out the set latency, then completes with
 * a made-up receipt or fails, and the listeners are told. InitiatePurchase lets one purchase wait
 * at a time through pending_ and decides the outcome only when the delay is over. Complete puts
 * the product in unconfirmed_ before Deliver announces it. It stays there until
 * ConfirmPendingPurchase removes it, and RestorePurchases delivers again whatever is still
 * unconfirmed.
 */
#include "sdk/StorePurchasing.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace sdk {

namespace {

// Three bytes become four digits of six bits, and a short last group is padded. The 32 bytes from
// Sign give 44 characters, the last one '='.
std::string Base64(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t n = (std::uint32_t(data[i]) << 16) |
                                (i + 1 < size ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                (i + 2 < size ? std::uint32_t(data[i + 2]) : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

// Not a real signature: a stable digest of the purchase text, so equal purchases sign equally.
std::string Sign(const std::string& text) {
    unsigned char bytes[32];
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // h carries over between passes and takes in the block number, so one 64-bit state can fill
    // all 32 bytes. The low byte is stored first on every platform.
    for (int block = 0; block < 4; ++block) {
        for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
        h = (h ^ std::uint64_t(block)) * 0x100000001b3ULL;
        for (int i = 0; i < 8; ++i) bytes[block * 8 + i] = (unsigned char)(h >> (8 * i));
    }
    return Base64(bytes, sizeof bytes);
}

ProductType TypeFromName(const std::string& name) {
    if (name == "non_consumable") return ProductType::NonConsumable;
    if (name == "subscription") return ProductType::Subscription;
    return ProductType::Consumable;
}

}  // namespace

std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
    }
    return "PurchasingUnavailable";
}

StorePurchasing::StorePurchasing(SdkEnvironment& env) : SdkStandIn(env, "store") {
    AddBool("reachable", reachable_);
    AddNumber("latency", latency_, 0, 3600);
    AddProbability("purchase_failure", purchaseFailure_);
    AddNumber("price", price_, 0, 1e6);
    AddSetting(
        "currency",
        [this](std::string_view text, std::string& error) {
            // The size test must come first so that text[2] exists. The casts are needed because
            // std::isupper is undefined for a negative char.
            const bool code = text.size() == 3 && std::isupper((unsigned char)text[0]) &&
                              std::isupper((unsigned char)text[1]) &&
                              std::isupper((unsigned char)text[2]);
            if (!code) {
                error = "takes a three-letter currency code such as USD, not '" +
                        std::string(text) + "'";
                return false;
            }
            currency_ = std::string(text);
            return true;
        },
        [this] { return nlohmann::json(currency_); });
    AddChoice("product_type", productType_, {"consumable", "non_consumable", "subscription"});
    AddSetting(
        "purchase",
        [this](std::string_view text, std::string& error) {
            if (text.empty()) {
                error = "takes a product id";
                return false;
            }
            InitiatePurchase(text);
            return true;
        },
        nullptr);
    AddSetting(
        "restore",
        [this](std::string_view, std::string&) {
            RestorePurchases();
            return true;
        },
        nullptr);
}

void StorePurchasing::SetListener(StoreListener listener) {
    listener_ = std::move(listener);
    Trace("SetListener");
}

int StorePurchasing::AddListener(StoreListener listener) {
    // Ids only count up, so the id of a removed listener is not handed to the next one.
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    Trace("AddListener");
    return id;
}

void StorePurchasing::RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->first == id) {
            listeners_.erase(it);
            return;
        }
}

void StorePurchasing::ConfirmPendingPurchase(const std::string& transactionId) {
    Trace("ConfirmPendingPurchase", {{"transaction_id", transactionId}});
    for (auto it = unconfirmed_.begin(); it != unconfirmed_.end(); ++it)
        if (it->transactionId == transactionId) {
            unconfirmed_.erase(it);
            return;
        }
}

void StorePurchasing::RestorePurchases() {
    Trace("RestorePurchases", {{"pending", unconfirmed_.size()}});
    // Works on a copy, since a listener may confirm a purchase while told and so erase from
    // unconfirmed_ during the loop.
    const std::vector<PurchasedProduct> pending = unconfirmed_;
    for (const auto& product : pending) {
        Trace("OnPurchaseRestored",
              {{"product_id", product.definition.id}, {"transaction_id", product.transactionId}});
        // With false, the listener from SetListener is left out and only those from AddListener
        // hear of a restored purchase.
        Deliver(product, false);
    }
}

void StorePurchasing::Deliver(const PurchasedProduct& product, bool toFirst) {
    // The function is copied before the call, so a listener that calls SetListener from inside
    // does not destroy the function being run.
    if (toFirst)
        if (auto fn = listener_.onPurchaseCompleted) fn(product);
    // A listener may remove itself or another while told.
    const auto listeners = listeners_;
    for (const auto& [id, l] : listeners)
        if (l.onPurchaseCompleted) l.onPurchaseCompleted(product);
}

void StorePurchasing::InitiatePurchase(std::string_view productId) {
    const std::string id(productId);
    Trace("InitiatePurchase", {{"product_id", id}});
    if (id.empty()) {
        After(0, [this] { Fail("", PurchaseFailureReason::ProductUnavailable); });
        return;
    }
    if (pending_) {
        After(0, [this, id] { Fail(id, PurchaseFailureReason::ExistingPurchasePending); });
        return;
    }
    pending_ = id;
    After(latency_, [this, id] {
        // Cleared before anyone is told, so a listener can start the next purchase from its
        // callback without getting ExistingPurchasePending.
        pending_.reset();
        // The reachable and failure settings are read after the wait, so a change made meanwhile
        // counts. An unreachable store draws no random number.
        if (!reachable_) {
            Fail(id, PurchaseFailureReason::PurchasingUnavailable);
        } else if (Env().Chance(purchaseFailure_)) {
            Fail(id, PurchaseFailureReason::UserCancelled);
        } else {
            Complete(id);
        }
    });
}

std::string StorePurchasing::MakeReceipt(const std::string& productId,
                                         const std::string& transactionId) const {
    const nlohmann::json purchase = {{"orderId", transactionId},
                                     {"productId", productId},
                                     {"purchaseTime", std::llround(Env().Now() * 1000.0)},
                                     {"purchaseState", 0},
                                     {"purchaseToken", "token." + transactionId},
                                     {"quantity", 1},
                                     {"acknowledged", false}};
    // Sign must see the very string that goes into the payload. The receipt nests JSON as strings,
    // so a reader parses three times: the receipt, its Payload, then json.
    const std::string json = purchase.dump();
    const nlohmann::json payload = {{"json", json}, {"signature", Sign(json)}};
    const nlohmann::json receipt = {
        {"Store", "GooglePlay"}, {"TransactionID", transactionId}, {"Payload", payload.dump()}};
    return receipt.dump();
}

void StorePurchasing::Complete(const std::string& productId) {
    char number[32];
    // The counter is split over the last two groups: 123456 gives "GPA.0000-0001-23456".
    std::snprintf(number, sizeof number, "GPA.0000-%04llu-%05llu",
                  (unsigned long long)(transactions_ / 100000 % 10000),
                  (unsigned long long)(transactions_ % 100000));
    ++transactions_;
    PurchasedProduct product;
    product.definition = {productId, TypeFromName(productType_)};
    product.metadata = {price_, currency_};
    product.transactionId = number;
    product.receipt = MakeReceipt(productId, product.transactionId);
    Trace("OnPurchaseCompleted", {{"product_id", productId},
                                  {"product_type", productType_},
                                  {"price", price_},
                                  {"currency", currency_},
                                  {"transaction_id", product.transactionId}});
    // Stored before delivery because a listener may confirm at once; stored afterwards, the
    // purchase would miss that confirmation and stay unconfirmed. Deliver gets the local product,
    // so erasing the stored one does not disturb it.
    unconfirmed_.push_back(product);
    Deliver(product, true);
}

void StorePurchasing::Fail(const std::string& productId, PurchaseFailureReason reason) {
    Trace("OnPurchaseFailed",
          {{"product_id", productId}, {"reason", PurchaseFailureReasonName(reason)}});
    if (auto fn = listener_.onPurchaseFailed) fn(productId, reason);
    // Copied after the first listener has run, so its additions and removals count, while changes
    // made during the loop wait for the next event.
    const auto listeners = listeners_;
    for (const auto& [id, l] : listeners)
        if (l.onPurchaseFailed) l.onPurchaseFailed(productId, reason);
}

}  // namespace sdk

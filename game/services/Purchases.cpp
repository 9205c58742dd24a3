/*
 * Carries a store purchase from the request to the gem grant. Buy and Restore only ask the store;
 * the outcome comes back through the listener added in the constructor, which leads to Completed
 * or Failed. Completed checks the receipt, then the saved mark for the transaction, then the
 * `_gems` table, and adds gems only when all three allow it. Offer must therefore run before a
 * delivery that is to be granted. Results go out through Finished, except for a purchase that is
 * left waiting.
 */
#include "services/Purchases.hpp"

#include "engine/Engine.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"
#include "kit/SdkHost.hpp"
#include "kit/analytics/Receipt.hpp"
#include "sdk/StorePurchasing.hpp"

namespace game {

namespace {

// LazyInstance gets no constructor arguments while Purchases needs its engine, so the holder
// starts empty and Of fills it on the first ask.
struct PurchasesHolder {
    std::unique_ptr<Purchases> purchases;
};

sdk::StorePurchasing& Store(engine::Engine& e) {
    return morvask::SdkHost::Of(e).Sdks().Store();
}

}  // namespace

const char* Purchases::ResultName(Result result) {
    switch (result) {
        case Result::Bought:
            return "bought";
        case Result::Restored:
            return "restored";
        case Result::AlreadyGranted:
            return "already_granted";
        case Result::Cancelled:
            return "cancelled";
        case Result::Failed:
            return "failed";
        case Result::Refused:
            return "refused";
    }
    return "failed";
}

// Transaction "T1" gives "purchase_granted_T1". Saved marks are found by this exact text, so with
// another prefix a purchase delivered again would be granted again.
std::string Purchases::GrantedKey(const std::string& transactionId) {
    return "purchase_granted_" + transactionId;
}

Purchases& Purchases::Of(engine::Engine& e) {
    auto& holder = e.LazyInstance<PurchasesHolder>();
    if (!holder.purchases) holder.purchases = std::make_unique<Purchases>(e);
    return *holder.purchases;
}

Purchases::Purchases(engine::Engine& engine) : _engine(engine) {
    // The store outlives nothing of ours for sure: the listener checks that we are still here.
    std::weak_ptr<bool> alive = _alive;
    // The callbacks hold a raw `this`, so they test `alive` before touching a member; `_alive`
    // goes away with the object and lock() then gives null. `_restoring` is read at delivery, not
    // here.
    Store(engine).AddListener(
        {[this, alive](const sdk::PurchasedProduct& product) {
             if (alive.lock()) Completed(product, _restoring);
         },
         [this, alive](const std::string& id, sdk::PurchaseFailureReason reason) {
             if (alive.lock()) Failed(id, reason == sdk::PurchaseFailureReason::UserCancelled);
         }});
}

void Purchases::Offer(const std::string& productId, int gems) {
    _gems[productId] = gems;
}

void Purchases::Buy(const std::string& productId) {
    Store(_engine).InitiatePurchase(productId);
}

// The flag marks the deliveries made while RestorePurchases runs: those reach Completed with
// `restored` true and end as Restored instead of Bought.
void Purchases::Restore() {
    _restoring = true;
    Store(_engine).RestorePurchases();
    _restoring = false;
}

// Works from the outside in: the receipt, the JSON text in its Payload, then the JSON text in that
// object's "json" member. The first mismatch is the one returned.
std::string Purchases::CheckReceipt(const sdk::PurchasedProduct& product) {
    if (product.transactionId.empty()) return "no transaction id";
    std::string error;
    const auto receipt = morvask::Receipt::Parse(product.receipt, error);
    if (!receipt) return error;
    if (receipt->TransactionID != product.transactionId)
        return "the receipt names another transaction";
    // With exceptions switched off, bad text parses to a discarded value, which is not an object,
    // so the next check catches it.
    const engine::Json payload = engine::Json::parse(receipt->Payload, nullptr, false);
    if (!payload.is_object()) return "the receipt's Payload is not a JSON object";
    const auto json = payload.find("json"), signature = payload.find("signature");
    if (json == payload.end() || !json->is_string() || signature == payload.end() ||
        !signature->is_string() || signature->get<std::string>().empty())
        return "the receipt's Payload lacks its purchase or its signature";
    const engine::Json purchase = engine::Json::parse(json->get<std::string>(), nullptr, false);
    if (!purchase.is_object()) return "the receipt's purchase is not a JSON object";
    if (purchase.value("productId", std::string()) != product.definition.id)
        return "the receipt is for another product";
    // A missing orderId reads as empty text and cannot match, because an empty transaction id was
    // turned away at the top.
    if (purchase.value("orderId", std::string()) != product.transactionId)
        return "the receipt's order is another transaction";
    return {};
}

void Purchases::Completed(const sdk::PurchasedProduct& product, bool restored) {
    engine::Engine::Scope scope(_engine);
    const std::string& id = product.definition.id;
    // A refused purchase is neither marked nor confirmed, so a later delivery goes through the
    // whole check again.
    if (const std::string why = CheckReceipt(product); !why.empty()) {
        engine::Debug::LogError("Purchase of " + id + " refused: " + why);
        Finished.Raise(id, Result::Refused);
        return;
    }
    Saves& saves = Saves::Get();
    const std::string key = GrantedKey(product.transactionId);
    // The mark shows that an earlier delivery added the gems, perhaps without reaching the
    // confirmation. It is confirmed again here and no gems are added.
    if (saves.GetBool(key)) {
        Store(_engine).ConfirmPendingPurchase(product.transactionId);
        Finished.Raise(id, Result::AlreadyGranted);
        return;
    }
    const auto offer = _gems.find(id);
    GemCurrency* gems = GemCurrency::Instance();
    if (offer == _gems.end() || !gems) {
        // Kept pending at the store: a later restore grants it where the offer exists.
        engine::Debug::LogWarning("Purchase of " + id + " waits: nothing here grants it yet");
        return;
    }
    {
        // The inner block ends the batch before the confirmation below; confirming inside it would
        // tell the store before the grant and its mark are closed together.
        auto batch = saves.Batch();
        gems->Add(offer->second, false);
        saves.AddBool(key, true);
    }
    Store(_engine).ConfirmPendingPurchase(product.transactionId);
    engine::Debug::Log("Purchase of " + id + " granted " + std::to_string(offer->second) +
                       " gems (" + product.transactionId + ")");
    Finished.Raise(id, restored ? Result::Restored : Result::Bought);
}

void Purchases::Failed(const std::string& productId, bool cancelled) {
    engine::Engine::Scope scope(_engine);
    engine::Debug::Log("Purchase of " + productId + (cancelled ? " cancelled" : " failed"));
    Finished.Raise(productId, cancelled ? Result::Cancelled : Result::Failed);
}

}  // namespace game

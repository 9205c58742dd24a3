/*
 * Reports store purchases as revenue records to the configured analytics providers. Initialize
 * loads the cost table and, if asked to, registers a store listener that calls SendRevenue. That
 * method unpacks two layers of JSON, the receipt and the text in its Payload, then fills one
 * record and offers it to each provider in turn. A purchase that fails a check is logged with its
 * product id and not reported.
 */
#include "kit/analytics/ProvidersRevenueAnalyticsController.hpp"

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "kit/SdkHost.hpp"
#include "kit/analytics/Receipt.hpp"

namespace morvask {

std::optional<Receipt> Receipt::Parse(std::string_view text, std::string& error) {
    // Exceptions are switched off for this parse, so malformed text comes back as a discarded
    // value and is tested for below.
    const engine::Json json = engine::Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "the receipt is not a JSON object";
        return std::nullopt;
    }
    Receipt receipt;
    for (auto [name, field] :
         {std::pair{"Store", &receipt.Store}, std::pair{"TransactionID", &receipt.TransactionID},
          std::pair{"Payload", &receipt.Payload}}) {
        auto it = json.find(name);
        // An absent or null field keeps the member's default, while a field of another type than
        // text refuses the whole receipt.
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_string()) {
            error = std::string("the receipt's ") + name + " is not text";
            return std::nullopt;
        }
        *field = it->get<std::string>();
    }
    return receipt;
}

void ProvidersRevenueAnalyticsController::Initialize(IAnalyticsService& service) {
    AnalyticsController::Initialize(service);
    costs = IapCosts::Load(engine(), iapCostsPath);
    if (_listenToStore) {
        // The store keeps the listener, possibly longer than this controller lives, so the lambda
        // holds a handle and tests it instead of capturing this.
        engine::Handle<ProvidersRevenueAnalyticsController> self(this);
        SdkHost::Of(engine()).Sdks().Store().SetListener(
            {[self](const sdk::PurchasedProduct& product) {
                 if (self) self->SendRevenue(product);
             },
             {}});
        listening = true;
    }
    isInitialized = true;
}

void ProvidersRevenueAnalyticsController::DeInitialize() {
    // Only a controller that registered the listener removes it; one that never listened leaves
    // the store's current listener alone.
    if (listening) SdkHost::Of(engine()).Sdks().Store().SetListener({});
    listening = false;
    isInitialized = false;
}

bool ProvidersRevenueAnalyticsController::SendRevenue(const sdk::PurchasedProduct& product) {
    const std::string& id = product.definition.id;
    auto fail = [&](const std::string& why) {
        engine::Debug::LogError("Purchase of " + id + " is not reported: " + why);
        return false;
    };
    IAnalyticsService* service = AnalyticsService();
    if (!service) return fail("no analytics service");
    std::string error;
    const std::optional<Receipt> receipt = Receipt::Parse(product.receipt, error);
    if (!receipt) return fail(error);
    // The Payload is JSON stored as text inside JSON, hence the second parse.
    const engine::Json payload = engine::Json::parse(receipt->Payload, nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return fail("the receipt's Payload is not a JSON object");
    const auto json = payload.find("json"), signature = payload.find("signature");
    if (json == payload.end() || !json->is_string() || signature == payload.end() ||
        !signature->is_string())
        return fail("the receipt's Payload lacks the texts \"json\" and \"signature\"");

    RevenueData record;
    record.ProductID = id;
    // The cast goes by number, so the two enumerations must keep the same values in step.
    record.ProductType = morvask::ProductType(int(product.definition.type));
    float cost = 0;
    // Without a table, or without this id in it, Price keeps its default. TenjinAnalyticsProvider
    // takes that as an unknown cost and reports the localized price instead.
    if (costs && costs->IapCostsFromMarketplace().TryGetValue(id, cost))
        record.Price = Decimal::FromFloat(cost);
    record.LocalizedPrice = Decimal::FromDouble(product.metadata.localizedPrice);
    record.CurrencyCode = product.metadata.isoCurrencyCode;
    record.Quantity = 1;
    record.Payload = receipt->Payload;
    // Passed on as the text received, not parsed and written out again, because a signature
    // matches only the exact characters it was made over.
    record.Data = json->get<std::string>();
    record.Signature = signature->get<std::string>();
    record.TransactionID = product.transactionId;
    // The providers' answers are not collected: the true below means that the record was complete
    // and offered to them.
    for (AnalyticsProviderType flag : _providers)
        service->SendRevenue(flag, _revenueEventName, record, nullptr);
    return true;
}

void ProvidersRevenueAnalyticsController::Serialize(engine::Archive& a) {
    a("iapCosts", iapCostsPath);
    a("_revenueEventName", _revenueEventName);
    a("_providers", _providers);
    a("_listenToStore", _listenToStore);
}

}  // namespace morvask

/*
 * Turns the Tenjin calls into trace entries and makes up the attribution answer from local
 * settings. GetInstance opens the gate: until it has succeeded once, Accept marks the other calls
 * as dropped, and those with a later effect stop there. Impressions come from the mediation object
 * through observers, and the attribution answer comes through a delayed callback.
 */
#include "sdk/TenjinSdk.hpp"

#include "sdk/MediationSdk.hpp"

namespace sdk {

TenjinSdk::TenjinSdk(SdkEnvironment& env, MediationSdk* mediation)
    : SdkStandIn(env, "tenjin"), mediation_(mediation) {
    AddBool("reachable", reachable_);
    AddNumber("latency", latency_, 0, 3600);
    // An empty name is refused with an error text and the network set before stays.
    AddSetting(
        "network",
        [this](std::string_view text, std::string& error) {
            if (text.empty()) {
                error = "takes an ad network name such as organic, not an empty text";
                return false;
            }
            network_ = std::string(text);
            return true;
        },
        [this] { return nlohmann::json(network_); });
}

// The observers capture this, so they have to go before the object does. That also means the
// mediation object must outlive this one.
TenjinSdk::~TenjinSdk() {
    if (mediation_) {
        for (int id : impressionLinks_) mediation_->RemoveImpressionObserver(id);
    }
}

// A refused call is still traced, with the reason added to its arguments; the return value tells
// the caller whether to go on.
bool TenjinSdk::Accept(std::string_view operation, nlohmann::json args) {
    if (!hasInstance_) args["dropped"] = "no instance";
    Trace(operation, std::move(args));
    return hasInstance_;
}

// The key is registered as a secret before anything is traced, and the trace says only whether one
// was given. An empty key gives null before the first success; afterwards it gives the same
// instance.
TenjinSdk* TenjinSdk::GetInstance(std::string_view apiKey) {
    Env().AddSecret(apiKey);
    nlohmann::json args = {{"key_set", !apiKey.empty()}};
    if (apiKey.empty() && !hasInstance_) {
        args["ignored"] = "no api key";
        Trace("GetInstance", std::move(args));
        return nullptr;
    }
    hasInstance_ = true;
    Trace("GetInstance", std::move(args));
    return this;
}

void TenjinSdk::SetDebug(bool debug) {
    Accept("SetDebug", {{"value", debug}});
}

void TenjinSdk::SetAppStoreType(AppStoreType type) {
    Accept("SetAppStoreType", {{"value", int(type)}});
}

void TenjinSdk::Connect() {
    Accept("Connect", {{"online", reachable_}});
}

void TenjinSdk::SendEvent(std::string_view name) {
    Accept("SendEvent", {{"name", name}});
}

void TenjinSdk::SendEvent(std::string_view name, std::string_view value) {
    Accept("SendEvent", {{"name", name}, {"value", value}});
}

void TenjinSdk::Transaction(std::string_view productId, std::string_view currencyCode, int quantity,
                            double unitPrice, std::string_view transactionId,
                            std::string_view receipt, std::string_view signature) {
    // The receipt is traced as a size and the signature as a flag, so neither text lands in the
    // trace. An empty transaction id becomes JSON null, not an empty string.
    Accept("Transaction",
           {{"product_id", productId},
            {"currency", currencyCode},
            {"quantity", quantity},
            {"unit_price", unitPrice},
            {"transaction_id",
             transactionId.empty() ? nlohmann::json() : nlohmann::json(transactionId)},
            {"receipt_bytes", receipt.size()},
            {"signature_set", !signature.empty()}});
}

void TenjinSdk::SubscribeMediationImpressions() {
    nlohmann::json args = nlohmann::json::object();
    if (!mediation_) args["ignored"] = "no mediation SDK";
    // Accept runs first so that the call is traced even without a mediation object. Each accepted
    // call adds an observer, whose id is kept for the destructor.
    if (!Accept("SubscribeMediationImpressions", std::move(args)) || !mediation_) return;
    impressionLinks_.push_back(
        mediation_->AddImpressionObserver([this](AdKind kind, const AdInfo& info) {
            Trace("AdImpression", {{"kind", AdKindName(kind)},
                                   {"ad_unit", info.adUnitIdentifier},
                                   {"network", info.networkName},
                                   {"placement", info.placement},
                                   {"revenue", info.revenue},
                                   {"precision", info.revenuePrecision}});
        }));
}

void TenjinSdk::GetAttributionInfo(AttributionCallback callback) {
    if (!Accept("GetAttributionInfo", nlohmann::json::object())) return;
    // The settings are read when the delay ends, not when the call is made, so a change in between
    // counts. When unreachable, the callback still runs, with an empty map.
    After(latency_, [this, callback = std::move(callback)] {
        std::map<std::string, std::string> data;
        if (reachable_) data = {{"ad_network", network_}};
        Trace("OnAttributionInfo", {{"data", data}});
        if (callback) callback(data);
    });
}

void TenjinSdk::UpdatePostbackConversionValue(int value, std::string_view coarseValue) {
    Accept("UpdatePostbackConversionValue", {{"value", value}, {"coarse", coarseValue}});
}

}  // namespace sdk

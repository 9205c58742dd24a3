/*
 * Stands in for an analytics SDK by writing each call to the traffic instead of sending it
 * anywhere. Activate has to succeed once before reports count; until then Report still records
 * them, but marked as dropped. Accepted reports only raise a counter, and SendEventsBuffer empties
 * that counter or, while the "reachable" setting is off, leaves it for a later flush.
 */
#include "sdk/AppMetricaSdk.hpp"

namespace sdk {

std::string_view AppMetricaAdTypeName(AppMetricaAdType type) {
    switch (type) {
        case AppMetricaAdType::Banner:
            return "Banner";
        case AppMetricaAdType::Interstitial:
            return "Interstitial";
        case AppMetricaAdType::Mrec:
            return "Mrec";
        case AppMetricaAdType::Native:
            return "Native";
        case AppMetricaAdType::Rewarded:
            return "Rewarded";
        case AppMetricaAdType::Other:
            return "Other";
    }
    return "Other";
}

AppMetricaSdk::AppMetricaSdk(SdkEnvironment& env) : SdkStandIn(env, "appmetrica") {
    AddBool("reachable", reachable_);
}

void AppMetricaSdk::Activate(const AppMetricaConfig& config) {
    Env().AddSecret(config.apiKey);
    nlohmann::json args = {{"key_set", !config.apiKey.empty()},
                           {"crash_reporting", config.crashReporting},
                           {"session_timeout", config.sessionTimeout},
                           {"location_tracking", config.locationTracking},
                           {"logs", config.logs},
                           {"first_activation_as_update", config.firstActivationAsUpdate},
                           {"statistics_sending", config.statisticsSending}};
    // Checked before the key, so a repeated call reads "already activated" even when its key is
    // empty.
    if (activated_) {
        args["ignored"] = "already activated";
    } else if (config.apiKey.empty()) {
        args["ignored"] = "no api key";
    } else {
        activated_ = true;
    }
    Trace("Activate", std::move(args));
}

void AppMetricaSdk::Report(std::string_view operation, nlohmann::json args) {
    if (!activated_) {
        args["dropped"] = "not activated";
    } else {
        // Counts the reports waiting for SendEventsBuffer; the reports themselves are not kept.
        // Dropped ones are left out, so activating later does not bring them back.
        ++buffered_;
    }
    Trace(operation, std::move(args));
}

void AppMetricaSdk::ReportEvent(std::string_view name) {
    Report("ReportEvent", {{"name", name}});
}

void AppMetricaSdk::ReportEvent(std::string_view name, std::string_view jsonParameters) {
    nlohmann::json args = {{"name", name}};
    // With exceptions turned off, malformed text gives a discarded value rather than a throw.
    nlohmann::json params =
        nlohmann::json::parse(jsonParameters.begin(), jsonParameters.end(), nullptr, false);
    // Valid JSON of another type is refused too: "[1, 2]" parses, yet is recorded as raw text and
    // marked invalid. The event is still reported and counted.
    if (params.is_discarded() || !params.is_object()) {
        args["params_text"] = jsonParameters;
        args["invalid"] = "parameters are not a JSON object";
    } else {
        args["params"] = std::move(params);
    }
    Report("ReportEvent", std::move(args));
}

void AppMetricaSdk::ReportAdRevenue(const AppMetricaAdRevenue& r) {
    nlohmann::json args = {{"revenue", r.adRevenue},
                           {"currency", r.currency},
                           {"ad_type", AppMetricaAdTypeName(r.adType)},
                           {"ad_network", r.adNetwork},
                           {"ad_unit_id", r.adUnitId},
                           {"ad_unit_name", r.adUnitName},
                           {"ad_placement_id", r.adPlacementId},
                           {"ad_placement_name", r.adPlacementName},
                           {"precision", r.precision}};
    if (!r.payload.empty()) args["payload"] = r.payload;
    Report("ReportAdRevenue", std::move(args));
}

void AppMetricaSdk::ReportRevenue(const AppMetricaRevenue& r) {
    // Receipts are long and say nothing a reader of the traffic needs beyond their presence.
    Report("ReportRevenue", {{"price_micros", r.priceMicros},
                             {"currency", r.currency},
                             {"product_id", r.productId},
                             {"quantity", r.quantity},
                             {"payload", r.payload},
                             {"receipt",
                              {{"data_bytes", r.receipt.data.size()},
                               {"signature_set", !r.receipt.signature.empty()},
                               {"transaction_id", r.receipt.transactionId}}}});
}

void AppMetricaSdk::ReportError(std::string_view message, std::string_view stackTrace) {
    Report("ReportError", {{"message", message}, {"stack_trace", stackTrace}});
}

// After three accepted reports a reachable flush records 3 sent and the next one 0. When
// unreachable, it records 0 sent and 3 pending, and the count carries over.
void AppMetricaSdk::SendEventsBuffer() {
    nlohmann::json args = nlohmann::json::object();
    if (reachable_) {
        args["sent"] = buffered_;
        buffered_ = 0;
    } else {
        args["sent"] = 0;
        args["pending"] = buffered_;
    }
    Trace("SendEventsBuffer", std::move(args));
}

void AppMetricaSdk::PauseSession() {
    Trace("PauseSession");
}

void AppMetricaSdk::ResumeSession() {
    Trace("ResumeSession");
}

void AppMetricaSdk::ReportExternalAttribution(std::string_view source,
                                              const std::map<std::string, std::string>& data) {
    Report("ReportExternalAttribution", {{"source", source}, {"data", data}});
}

}  // namespace sdk

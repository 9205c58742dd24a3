/*
 * Holds what analytics providers share: turning a value into text, showing their state to an
 * archive, and a bounded list of messages that wait until the provider can send.
 */
#include "kit/analytics/AnalyticsProvider.hpp"

#include "engine/Debug.hpp"
#include "engine/GameObject.hpp"
#include "engine/JsonText.hpp"

namespace morvask {

// A string comes back without JSON quotes and null as empty text; other values are dumped as JSON,
// so 5 gives 5.
std::string AnalyticsValueText(const AnalyticsValue& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return engine::DumpJson(value);
}

void AnalyticsProvider::Serialize(engine::Archive& a) {
    // State is written but not restored, so loading cannot mark a provider as initialised.
    if (a.Loading()) return;
    bool enabled = isEnabled, initialized = isInitialized;
    int waiting = int(_waitingMessages.size());
    a("IsEnabled", enabled);
    a("IsInitialized", initialized);
    a("waitingMessages", waiting);
}

bool AnalyticsProvider::AddWaitingMessage(WaitingMessages message) {
    if (_waitingMessages.size() >= kMaxWaitingMessages) {
        if (!overflowWarned_)
            engine::Debug::LogWarning(std::string(TypeName()) + " keeps at most " +
                                      std::to_string(kMaxWaitingMessages) +
                                      " waiting events; later ones are dropped until it is ready");
        overflowWarned_ = true;
        return false;
    }
    _waitingMessages.push_back(std::move(message));
    return true;
}

std::vector<WaitingMessages> AnalyticsProvider::TakeWaitingMessages() {
    std::vector<WaitingMessages> out;
    // The swap empties the list before the caller walks the messages, so one added meanwhile goes
    // to a fresh list.
    out.swap(_waitingMessages);
    overflowWarned_ = false;
    return out;
}

}  // namespace morvask

/*
 * Forwards events to the kit's analytics service and logs whether it took them. The JSON overload
 * only picks a form and passes it to the text or dictionary overload; those two call the service
 * and then Report, so one call gives one log line.
 */
#include "services/AnalyticsManager.hpp"

#include "engine/Engine.hpp"
#include "engine/JsonText.hpp"
#include "kit/analytics/AnalyticsService.hpp"

namespace game {

AnalyticsManager* AnalyticsManager::Get() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->InstanceSlot<AnalyticsManager>().Get() : nullptr;
}

void AnalyticsManager::Awake() {
    if (engine::TakeSlotIfEmpty(this)) {
        gameObject().SetParent(nullptr);
        engine().DontDestroyOnLoad(gameObject());
    }
}

void AnalyticsManager::Report(bool sent, const std::string& eventName) const {
    engine::Debug::Log(std::string("ANALYTICS MANAGER, SEND EVENT SUCCES - ") +
                       (sent ? "True" : "False") + ", Name = " + eventName);
}

void AnalyticsManager::SendEvent(const std::string& eventName, const std::string& value) {
    morvask::AnalyticsService* service = morvask::AnalyticsService::Instance();
    // With no service the `&&` stops before the call, and the event is dropped and logged as
    // False.
    const bool sent =
        service && service->SendEvent(morvask::AnalyticsProviderType::AppMetrica, eventName, value);
    Report(sent, eventName);
}

void AnalyticsManager::SendEvent(const std::string& eventName,
                                 const morvask::AnalyticsDictionary& values) {
    morvask::AnalyticsService* service = morvask::AnalyticsService::Instance();
    const bool sent = service && service->SendEvent(morvask::AnalyticsProviderType::AppMetrica,
                                                    eventName, values);
    Report(sent, eventName);
}

// `get_ptr` yields null for a value of another type, so the chain tests types without throwing.
// Text goes on without JSON quotes, null becomes empty text, and the number 5 is sent as the text
// 5.
void AnalyticsManager::SendEvent(const std::string& eventName, const engine::Json& values) {
    if (const auto* object = values.get_ptr<const engine::Json::object_t*>())
        SendEvent(eventName, *object);
    else if (const auto* text = values.get_ptr<const engine::Json::string_t*>())
        SendEvent(eventName, *text);
    else
        SendEvent(eventName, values.is_null() ? std::string() : engine::DumpJson(values));
}

}  // namespace game

#include "services/AnalyticsManager.hpp"

#include <fstream>

namespace game {

AnalyticsManager* AnalyticsManager::Get() {
    return engine::Engine::Current().Slot<AnalyticsManager>().Get();
}

void AnalyticsManager::Awake() {
    if (engine::TakeSlotIfEmpty(this)) {
        gameObject().SetParent(nullptr);
        engine().DontDestroyOnLoad(gameObject());
    }
}

void AnalyticsManager::Append(const std::string& eventName, const engine::Json& args) {
    engine::Json line;
    line["time"] = engine::FormatIso8601(engine().wallClock().Now());
    line["sdk"] = "AppMetrica";
    line["operation"] = "ReportEvent";
    line["args"] = {{"name", eventName}, {"params", args}};
    const auto path = engine().application.persistentDataPath / "traffic.jsonl";
    std::ofstream out(path, std::ios::app);
    out << line.dump() << '\n';
    const bool ok = bool(out);
    engine::Debug::Log(std::string("ANALYTICS MANAGER, SEND EVENT SUCCES - ") +
                       (ok ? "True" : "False") + ", Name = " + eventName);
}

void AnalyticsManager::SendEvent(const std::string& eventName, const std::string& value) {
    Append(eventName, engine::Json(value));
}

void AnalyticsManager::SendEvent(const std::string& eventName, const engine::Json& values) {
    Append(eventName, values);
}

}  // namespace game

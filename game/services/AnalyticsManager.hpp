#pragma once

#include <string>

#include "engine/Component.hpp"
#include "kit/analytics/AnalyticsValues.hpp"

namespace game {

// The game's analytics facade: every event goes to the kit's analytics service, addressed to
// AppMetrica only. The service's answer is only logged.
class AnalyticsManager : public engine::Component {
  public:
    RR_COMPONENT(AnalyticsManager)
    static AnalyticsManager* Get();

    void SendEvent(const std::string& eventName, const std::string& value);
    void SendEvent(const std::string& eventName, const char* value) {
        SendEvent(eventName, std::string(value ? value : ""));
    }
    void SendEvent(const std::string& eventName, const morvask::AnalyticsDictionary& values);
    // An object goes as named parameters, text as the value; anything else as its JSON text.
    void SendEvent(const std::string& eventName, const engine::Json& values);

  protected:
    void Awake() override;

  private:
    void Report(bool sent, const std::string& eventName) const;
};

}  // namespace game

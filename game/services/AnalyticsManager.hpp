#pragma once

#include <map>
#include <string>

#include "engine/Engine.hpp"

namespace game {

// The game's analytics facade: every event goes to AppMetrica. For now it writes each event to
// traffic.jsonl in the data folder, as the SDK stand-ins will.
class AnalyticsManager : public engine::Component {
  public:
    RR_COMPONENT(AnalyticsManager)
    static AnalyticsManager* Get();
    void SendEvent(const std::string& eventName, const std::string& value);
    void SendEvent(const std::string& eventName, const engine::Json& values);

  protected:
    void Awake() override;

  private:
    void Append(const std::string& eventName, const engine::Json& args);
};

}  // namespace game

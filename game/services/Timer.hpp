#pragma once

#include <string>

#include "engine/Clock.hpp"
#include "engine/Component.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// A countdown widget whose waiting period survives restarts: the period's end moment is stored
// under its own key as ISO-8601 UTC text. Each step recomputes the time left from that moment
// and the wall clock, so the countdown neither lags while game time is frozen nor drifts.
class Timer : public engine::Component {
  public:
    RR_COMPONENT(Timer)

    engine::GameObject* GetPanel() const { return _panel.Get(); }
    void SetTimeValue(float minutes) { _timeValue = minutes; }
    void SetSaveKey(std::string key) { _saveKey = std::move(key); }
    // No period running.
    bool GetIsReady() const { return _isReady; }
    double TimeLeft() const { return _timeLeft; }

    // Starts a period of _timeValue minutes, after the running one if there is one.
    void StartTick();
    // A stored end moment in the future starts the countdown; otherwise the timer is ready and
    // its panel hidden (isReadyAd) or shown without the time label.
    void UpdateView(bool isReadyAd);
    // Counts down `time` seconds from now.
    void Init(double time);

    void Serialize(engine::Archive& a) override;

    // Authored.
    engine::Handle<engine::Text> _time;
    engine::Handle<engine::GameObject> _panel;
    float _timeValue = 0;
    std::string _saveKey;

  protected:
    void OnEnable() override;

  private:
    engine::Routine UpdateTimer();
    // The stored end moment; nothing when missing, unreadable or not set.
    std::optional<engine::WallTime> StoredEnd() const;
    void SetLabel(double seconds);
    void SetPanel(bool active);

    double _timeLeft = 0;
    engine::RoutineHandle _updateTimerRoutine;
    bool _isReady = true;
    engine::WallTime _end{};
};

}  // namespace game

/*
 * Runs a countdown against a fixed end moment. StartTick sets that moment and starts a routine
 * that repeats Step about once a second; Step works out the time left and redraws the label until
 * nothing is left.
 */
#include "meta/TimerPanel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Engine.hpp"
#include "services/HonestTime.hpp"
#include "services/TimeModule.hpp"

namespace game {

void TimerPanel::Serialize(engine::Archive& a) {
    a("_time", _time);
    a("_panel", _panel);
    a.State("_timeLeft", _timeLeft);
}

void TimerPanel::StartTick(double time) {
    if (engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
    // Fractions are dropped and negative times count as 0: 90.7 gives 90 seconds.
    _end = HonestTime::Of(engine()).Now() +
           std::chrono::seconds(int64_t(std::max(0.0, std::floor(time))));
    // A second call replaces the running countdown instead of adding another.
    StopCoroutine(_updateTimerRoutine);
    _updateTimerRoutine = {};
    Step();
    if (_timeLeft > 0 && gameObject().activeInHierarchy())
        _updateTimerRoutine = StartCoroutine(UpdateTimer());
}

void TimerPanel::Step() {
    _timeLeft = std::max<double>(0, double((_end - HonestTime::Of(engine()).Now()).count()));
    if (_timeLeft <= 0) return;
    if (engine::Text* label = _time.Get()) label->text = TimeModule::FormatTime(long(_timeLeft));
}

engine::Routine TimerPanel::UpdateTimer() {
    while (_timeLeft > 0) {
        // Real time: the moment comes whatever the game's time scale.
        co_await engine::WaitForSecondsRealtime(1);
        Step();
    }
}

}  // namespace game

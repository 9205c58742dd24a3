/*
 * Shows the time left until a stored end moment and turns ready when it passes. StartTick stores
 * the end and UpdateView reads it back, then either hands the remaining seconds to Init, which
 * starts the UpdateTimer routine, or sets the ready state. OnEnable takes the same path, so a
 * widget enabled again picks up the count from the stored end.
 */
#include "services/Timer.hpp"

#include <chrono>
#include <cmath>

#include "engine/Engine.hpp"
#include "foundation/Saves.hpp"
#include "services/HonestTime.hpp"
#include "services/TimeModule.hpp"

namespace game {

void Timer::OnEnable() {
    UpdateView(true);
}

std::optional<engine::WallTime> Timer::StoredEnd() const {
    if (_saveKey.empty()) return std::nullopt;
    return HonestTime::Read(engine().prefs(), _saveKey);
}

void Timer::UpdateView(bool isReadyAd) {
    const engine::WallTime now = HonestTime::Of(engine()).Now();
    if (const auto end = StoredEnd(); end && *end > now) {
        Init(double((*end - now).count()));
        return;
    }
    _isReady = true;
    _timeLeft = 0;
    StopCoroutine(_updateTimerRoutine);
    if (isReadyAd) {
        SetPanel(false);
    } else {
        SetPanel(true);
        if (engine::Text* label = _time.Get()) label->gameObject().SetActive(false);
    }
}

// Periods add up: with 40 seconds left and a `_timeValue` of 1, the new end is 100 seconds from
// now. An end already past is ignored and the period starts now.
void Timer::StartTick() {
    const engine::WallTime now = HonestTime::Of(engine()).Now();
    engine::WallTime base = now;
    if (const auto end = StoredEnd(); end && *end > now) base = *end;
    // Rounded to whole seconds, so 1.5 minutes become 90.
    const auto period = std::chrono::seconds(std::llround(double(_timeValue) * 60.0));
    if (!_saveKey.empty()) {
        auto batch = Saves::Get().Batch();
        Saves::Get().AddString(_saveKey, engine::FormatIso8601(base + period));
        HonestTime::Of(engine()).Persist();
    }
    UpdateView(true);
}

void Timer::Init(double time) {
    _timeLeft = time;
    _end = HonestTime::Of(engine()).Now() +
           std::chrono::seconds(int64_t(std::max(0.0, std::floor(time))));
    SetLabel(time);
    SetPanel(true);
    _isReady = false;
    // The old routine is stopped first so that two never count side by side. On an inactive object
    // none is started; OnEnable does that later from the stored end.
    StopCoroutine(_updateTimerRoutine);
    if (gameObject().activeInHierarchy()) _updateTimerRoutine = StartCoroutine(UpdateTimer());
}

engine::Routine Timer::UpdateTimer() {
    for (;;) {
        // Taken afresh from `_end` instead of counting down by one, so a late wake-up shortens the
        // next label and adds no delay.
        _timeLeft = double((_end - HonestTime::Of(engine()).Now()).count());
        if (_timeLeft <= 0) {
            _timeLeft = 0;
            _isReady = true;
            SetPanel(false);
            co_return;
        }
        SetLabel(_timeLeft);
        // Real time: the period runs on the wall clock whatever the game's time scale.
        co_await engine::WaitForSecondsRealtime(1);
    }
}

void Timer::SetLabel(double seconds) {
    if (engine::Text* label = _time.Get()) {
        label->text = TimeModule::FormatTime(long(seconds));
        label->gameObject().SetActive(true);
    }
}

void Timer::SetPanel(bool active) {
    if (engine::GameObject* panel = _panel.Get()) panel->SetActive(active);
}

void Timer::Serialize(engine::Archive& a) {
    a("_time", _time);
    a("_panel", _panel);
    a("_timeValue", _timeValue);
    a("_saveKey", _saveKey);
    if (a.Loading()) return;
    a("_timeLeft", _timeLeft);
    a("_isReady", _isReady);
}

}  // namespace game

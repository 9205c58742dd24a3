/*
 * Runs the daily reward cycle against an end moment kept in the store. On start the window loads
 * its days, reads the stored end and either resumes the countdown or begins a new cycle. A
 * coroutine then measures the time left again each second, and that figure, kept in _timeLeft, is
 * what the days read to decide whether they are open. _timeLeft therefore has to be current before
 * any day is checked or redrawn. When the end has passed, the same step resets the days and stores
 * the next end.
 */
#include "meta/DailyRewardCanvas.hpp"

#include <chrono>
#include <cmath>

#include "engine/Engine.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"
#include "services/HonestTime.hpp"
#include "services/TimeModule.hpp"

namespace game {

void DailyRewardCanvas::Serialize(engine::Archive& a) {
    a("_alert", _alert);
    a("_animationWindow", _animationWindow);
    a("_dailyRewardsButton", _dailyRewardsButton);
    a("_openButton", _openButton);
    a("_closeButton", _closeButton);
    a("_time", _time);
    a.Required("_saveKey", _saveKey);
    if (a.Loading() && _saveKey.empty()) a.Fail("_saveKey", "must name a store key");
    // A minute to ten years: a shorter cycle would end, and be stored anew, at every step.
    a("_timeValue", _timeValue, engine::Between(1, 60.0 * 24 * 3650));
    a("_dailyRewardItems", _dailyRewardItems);
    a.State("_timeLeft", _timeLeft);
    a.State("_totalSeconds", _totalSeconds);
    a.State("_isReady", _isReady);
    a.State("_isOpen", _isOpen);
}

void DailyRewardCanvas::Awake() {
    meta_ui::Bind(_clicks, _openButton, [this] { OnOpen(); });
    meta_ui::Bind(_clicks, _closeButton, [this] { OnClose(); });
    // The claimed flags are loaded here, before Start first checks the days. Without them a day
    // already claimed in this cycle would count as claimable again.
    for (auto& day : _dailyRewardItems) {
        if (!day) continue;
        day->SetDailyRewardCanvas(this);
        day->LoadSaves();
    }
}

void DailyRewardCanvas::Start() {
    UpdateView();
    if (_isReady) StartTick();
}

std::optional<engine::WallTime> DailyRewardCanvas::CycleEnd() const {
    return HonestTime::Read(engine().prefs(), _saveKey);
}

// The result is negative once the end has passed, so callers test for a value above 0 as well as
// for no value.
std::optional<double> DailyRewardCanvas::SecondsLeft() const {
    const auto end = CycleEnd();
    if (!end) return std::nullopt;
    return double((*end - HonestTime::Of(engine()).Now()).count());
}

void DailyRewardCanvas::UpdateView() {
    if (const auto left = SecondsLeft()) {
        _totalSeconds = *left;
        if (*left > 0) {
            Init(*left);
            return;
        }
    }
    _isReady = true;
}

// The new length is added to the stored end if that still lies ahead, otherwise to now. With
// _timeValue 1440 the length is 86400 seconds; called 600 seconds before the end, it leaves 87000.
// If the move yields no moment, the end is the base itself.
void DailyRewardCanvas::StartTick() {
    HonestTime& clock = HonestTime::Of(engine());
    const engine::WallTime now = clock.Now();
    const auto stored = CycleEnd();
    const engine::WallTime base = stored && *stored > now ? *stored : now;
    const long long length = std::llround(double(_timeValue) * 60.0);
    const engine::WallTime end = engine::MoveWithinIsoRange(base, length).value_or(base);
    // The days see the new cycle's time left while they are set up.
    _timeLeft = double((end - now).count());
    {
        // The reset days and the new end land together: a kill leaves the old cycle or the new.
        Saves& saves = Saves::Get();
        auto batch = saves.Batch();
        InitRewards();
        saves.AddString(_saveKey, engine::FormatIso8601(end));
        clock.Persist();
    }
    // Reads the end just stored, which clears _isReady and gets the countdown going.
    UpdateView();
}

void DailyRewardCanvas::InitRewards() {
    for (auto& day : _dailyRewardItems) {
        if (!day) continue;
        day->SetDailyRewardCanvas(this);
        day->Reset();
        day->InitItem();
    }
}

void DailyRewardCanvas::Init(double time) {
    _timeLeft = time;
    _isReady = false;
    CheckOpenItem();
    ShowTimeLeft();
    // The running check keeps one timer across cycles, since Step comes back here through
    // StartTick. On an inactive object no timer is started; OnOpen calls UpdateView, which tries
    // again.
    if (!IsRunning(_updateTimerRoutine) && gameObject().activeInHierarchy())
        _updateTimerRoutine = StartCoroutine(UpdateTimer());
}

engine::Routine DailyRewardCanvas::UpdateTimer() {
    for (;;) {
        // Real time: the cycle runs on the clock whatever the game's time scale.
        co_await engine::WaitForSecondsRealtime(1);
        Step();
    }
}

// The time left comes from the stored end, not from subtracting a second per tick, so late or
// missed ticks add no error.
void DailyRewardCanvas::Step() {
    const auto left = SecondsLeft();
    if (!left || *left <= 0) {
        RestartRewards();
        return;
    }
    _timeLeft = *left;
    CheckOpenItem();
    ShowTimeLeft();
}

void DailyRewardCanvas::ShowTimeLeft() {
    if (engine::Text* label = _time.Get())
        label->text = TimeModule::FormatTime(long(std::max(0.0, _timeLeft)));
}

void DailyRewardCanvas::RestartRewards() {
    StartTick();
    if (_isOpen) UpdateItems();
}

void DailyRewardCanvas::CheckOpenItem() {
    int count = 0;
    bool changed = false;
    // Added slots start as false, so a day found claimable at the first check counts as a change.
    _shownOpen.resize(_dailyRewardItems.size(), false);
    for (size_t i = 0; i < _dailyRewardItems.size(); ++i) {
        DailyRewardItem* day = _dailyRewardItems[i].Get();
        if (!day) continue;
        day->CheckState();
        const bool claimable = day->IsOpen() && !day->IsGet();
        if (claimable) ++count;
        changed = changed || claimable != _shownOpen[i];
        _shownOpen[i] = claimable;
    }
    // Redraws only on a change, so an open window is not rebuilt at every tick.
    if (_isOpen && changed) UpdateItems();
    if (DailyRewardButton* button = _dailyRewardsButton.Get()) button->UpdateView(count);
}

void DailyRewardCanvas::UpdateItems() {
    bool counting = false;
    for (auto& handle : _dailyRewardItems) {
        DailyRewardItem* day = handle.Get();
        if (!day) continue;
        day->CheckState();
        const double threshold = double(day->GetOpenMinutes()) * 60.0;
        // At most one day counts down: the first locked one in list order, so the order of the
        // list matters. With 50000 seconds left and a threshold of 720 minutes (43200 seconds), it
        // shows 6800 seconds. The other days have their flag cleared.
        const bool next = !counting && day->IsClose() && threshold < _timeLeft;
        day->IsTime(next);
        if (next) {
            counting = true;
            day->SetTime(float(_timeLeft - threshold));
        }
    }
    for (auto& day : _dailyRewardItems)
        if (day) day->UpdateView();
}

void DailyRewardCanvas::OnOpen() {
    if (_isOpen) return;
    _isOpen = true;
    if (AudioManager* audio = AudioManager::Get()) audio->PlayClickDailyRewards();
    meta_ui::ShowWindow(_alert.Get(), _animationWindow.Get());
    UpdateView();
    // The cycle may have ended while no timer was running, so a new one starts before the days are
    // drawn.
    if (_isReady) RestartRewards();
    // Called in any case, because CheckOpenItem redraws only when a claimable flag has changed.
    UpdateItems();
}

void DailyRewardCanvas::OnClose() {
    if (!_isOpen) return;
    meta_ui::Click();
    meta_ui::HideWindow(_alert.Get());
    _isOpen = false;
}

}  // namespace game

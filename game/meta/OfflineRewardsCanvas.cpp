/*
 * Turns the time since the last stored moment into a gold offer and pays it once claimed. Start
 * waits a frame and calls Offer, which fixes the minutes and the reward and opens the window. Both
 * buttons end in Claim, the ad button only from the ad's reward callback. Pause, focus loss, quit
 * and destruction all pass through SaveDate, which stores a new moment for the next measurement.
 */
#include "meta/OfflineRewardsCanvas.hpp"

#include <algorithm>

#include "buildings/Barrack.hpp"
#include "engine/Engine.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"
#include "services/AdsManager.hpp"
#include "services/HonestTime.hpp"
#include "services/TimeModule.hpp"

namespace game {

void OfflineRewardsCanvas::Serialize(engine::Archive& a) {
    a("_alert", _alert);
    a("_animationWindow", _animationWindow);
    a("_slider", _slider);
    a("_timeOffline", _timeOffline);
    a("_maxTimeOffline", _maxTimeOffline);
    a("_reward", _reward);
    a("_adReward", _adReward);
    a("_claimButton", _claimButton);
    a("_adButton", _adButton);
    a("_barracks", _barracks);
    a("_maxMinOffline", _maxMinOffline, engine::Above(0, 60 * 24 * 365));
    // The values below are results of Offer, so they are written out but never read back.
    if (a.Loading()) return;
    a("_initRewardCount", _initRewardCount);
    a("_rewardCount", _rewardCount);
    a("_time", _time);
}

void OfflineRewardsCanvas::Awake() {
    meta_ui::Bind(_clicks, _claimButton, [this] { OnClaim(); });
    meta_ui::Bind(_clicks, _adButton, [this] { OnAdClaim(); });
}

void OfflineRewardsCanvas::Start() {
    StartCoroutine(OfferAfterSitesRestore());
}

// The barracks read whether they are open in their own start.
engine::Routine OfflineRewardsCanvas::OfferAfterSitesRestore() {
    co_await engine::WaitFrame();
    Offer();
}

int OfflineRewardsCanvas::GetRewardBarrcaks() {
    _initRewardCount = meta_ui::OpenBarrackRewards(meta_ui::LevelBarracks(*this, _barracks));
    return _initRewardCount;
}

bool OfflineRewardsCanvas::Offer() {
    // One offer per instance. The flag is set only once an offer is really made, so a call that
    // found nothing to give can be repeated.
    if (_offered) return false;
    if (GetRewardBarrcaks() == 0) return false;
    const auto away = HonestTime::Of(engine()).SecondsSince(TimeKey);
    if (!away) return false;
    double minutes = *away / 60.0;
    // A minute or less is not worth a window.
    if (minutes <= 1) return false;
    // Capping comes before both the display and the reward, so neither can exceed the limit.
    minutes = std::min(minutes, double(_maxMinOffline));
    // The label shows whole minutes while the reward counts the fraction: 12.5 minutes at 40 gold
    // read as 12 minutes but pay 500.
    if (_timeOffline) _timeOffline->text = TimeModule::FormatTime(long(minutes) * 60);
    if (_maxTimeOffline) _maxTimeOffline->text = TimeModule::FormatTime(long(_maxMinOffline) * 60);
    _time = minutes;
    Saves::Get().AddBool(TryKey, false);
    _rewardCount = int(minutes * _initRewardCount);
    _offered = true;
    Open();
    return true;
}

void OfflineRewardsCanvas::Open() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlayOpenPoopUp();
    if (_reward) _reward->text = "+" + FormatDigits::Format(_rewardCount);
    if (_adReward) _adReward->text = "+" + FormatDigits::Format(int64_t(kAdFactor) * _rewardCount);
    if (engine::Slider* slider = _slider.Get()) {
        slider->SetMinValue(0);
        slider->SetMaxValue(_maxMinOffline);
        // Set without notifying, so filling the slider does not look like a player's change.
        slider->SetValueWithoutNotify(float(_time));
        slider->UpdateVisuals();
    }
    meta_ui::ShowWindow(_alert.Get(), _animationWindow.Get());
}

bool OfflineRewardsCanvas::IsOpen() const {
    return _alert && _alert->activeSelf();
}

void OfflineRewardsCanvas::Claim(int gold) {
    // Claim hides the window at its end, so a second tap or a late ad callback stops here and pays
    // nothing.
    if (!IsOpen()) return;
    if (AudioManager* audio = AudioManager::Get()) audio->PlayGetReward();
    {
        // The gold and the new moment land together: a kill after the claim keeps the gold and
        // never offers the same minutes again.
        auto batch = Saves::Get().Batch();
        if (GoldCurrency* wallet = meta_ui::Gold(*this)) wallet->Add(gold, false);
        HonestTime::Of(engine()).Stamp(TimeKey);
    }
    meta_ui::GoldBurst(*this);
    meta_ui::HideWindow(_alert.Get());
}

void OfflineRewardsCanvas::OnClaim() {
    Claim(_rewardCount);
}

void OfflineRewardsCanvas::OnAdClaim() {
    AdsManager* ads = AdsManager::Get();
    if (!ads || !IsOpen()) return;
    // The ad can outlast this canvas, so the callback holds a handle and checks it instead of
    // capturing `this`.
    engine::Handle<OfflineRewardsCanvas> self(this);
    ads->ShowRewarded(
        [self] {
            if (OfflineRewardsCanvas* canvas = self.Get())
                canvas->Claim(kAdFactor * canvas->_rewardCount);
        },
        {});
}

void OfflineRewardsCanvas::SaveDate() {
    engine::Debug::Log("Save");
    Saves& saves = Saves::Get();
    // The moment and the flag are stored as one batch. _rewardCount is left alone, so an offer
    // already open still pays the amount it showed.
    auto batch = saves.Batch();
    HonestTime::Of(engine()).Stamp(TimeKey);
    saves.AddBool(TryKey, false);
}

void OfflineRewardsCanvas::OnApplicationPause(bool paused) {
    if (paused) SaveDate();
}

void OfflineRewardsCanvas::OnApplicationFocus(bool focused) {
    if (!focused) SaveDate();
}

void OfflineRewardsCanvas::OnApplicationQuit() {
    SaveDate();
}

// Time spent in a level is not time away: leaving it stamps the moment too.
void OfflineRewardsCanvas::OnDestroy() {
    SaveDate();
}

}  // namespace game

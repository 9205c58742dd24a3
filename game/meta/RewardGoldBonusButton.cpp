/*
 * Offers a multiple of the barracks' reward for a rewarded ad, using a button that times out and a
 * window that pays. WaitInit calls Init at intervals, Init shows the button and starts Tick, and
 * Tick drains the field and closes the offer. A tap copies the amount into the panel and opens it.
 * The panel credits the gold from the ad callback, and both taking the reward and closing the
 * window call back into the button's Close.
 */
#include "meta/RewardGoldBonusButton.hpp"

#include <cmath>

#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "engine/Engine.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"
#include "services/AdsManager.hpp"

namespace game {

void RewardGoldBonusButton::Serialize(engine::Archive& a) {
    a("_barracks", _barracks);
    a("_towers", _towers);
    a("_animator", _animator);
    a("_view", _view);
    a("_field", _field);
    a("_reward", _reward);
    a("_button", _button);
    a("_rewardGoldBonusPanel", _rewardGoldBonusPanel);
    if (a.Loading()) return;
    a("_initRewardCount", _initRewardCount);
    a("_isOpen", _isOpen);
}

void RewardGoldBonusButton::Awake() {
    meta_ui::Bind(_clicks, _button, [this] { OnOpen(); });
    if (_view) _view->SetActive(false);
}

void RewardGoldBonusButton::Start() {
    StartCoroutine(WaitInit());
    // Keeps the shown amount current between checks by recomputing it whenever the wallet raises
    // this event.
    if (GoldCurrency* gold = meta_ui::Gold(*this))
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { GetRewardBarrcaks(); });
}

engine::Routine RewardGoldBonusButton::WaitInit() {
    for (;;) {
        // The wait comes before the check, so nothing is offered at the very start of a level.
        co_await engine::WaitForSeconds(kCheckEvery);
        // An offer still running is left alone; calling Init again would refill the field and
        // restart its countdown.
        if (!_isOpen) Init();
    }
}

int RewardGoldBonusButton::GetRewardBarrcaks() {
    _initRewardCount =
        kFactor * meta_ui::OpenBarrackRewards(meta_ui::LevelBarracks(*this, _barracks));
    if (_reward) _reward->text = "+" + FormatDigits::Format(_initRewardCount);
    return _initRewardCount;
}

void RewardGoldBonusButton::Init() {
    GetRewardBarrcaks();
    AdsManager* ads = AdsManager::Get();
    // All three must hold: an ads manager, a reward above nothing and an ad ready to play.
    // Otherwise the button would lead to an empty offer.
    if (ads && _initRewardCount != 0 && ads->CheckReadyRewarded()) {
        _isOpen = true;
        if (_field) _field->SetFillAmount(1);
        if (_view) _view->SetActive(true);
        if (_animator) _animator->SetTrigger("Show");
        // A countdown left from an earlier offer is stopped first, so that it cannot close the new
        // one early.
        StopCoroutine(_tickRoutine);
        _tickRoutine = StartCoroutine(Tick());
        if (AudioManager* audio = AudioManager::Get()) audio->PlayGetReward();
        return;
    }
    _isOpen = false;
    StopCoroutine(_tickRoutine);
}

engine::Routine RewardGoldBonusButton::Tick() {
    const double end = engine().time.realtimeSinceStartup + kOfferSeconds;
    for (;;) {
        const double left = end - engine().time.realtimeSinceStartup;
        if (left <= 0) {
            Close();
            co_return;
        }
        if (engine::Image* field = _field.Get()) {
            // The target falls in whole-second steps and the fill eases towards it. With 30.4 s
            // left the target is 31 / 60, about 0.517; a fill of 0.6 and a frame of 0.02 s move it
            // to about 0.598. The fill is only a picture, as the offer ends by `end`.
            const float seconds = float(std::ceil(left));
            const float dt = engine().time.unscaledDeltaTime;
            const float fill = field->fillAmount();
            field->SetFillAmount(fill + (seconds / kOfferSeconds - fill) * dt);
        }
        co_await engine::WaitFrame();
    }
}

float RewardGoldBonusButton::Fill() const {
    return _field ? _field->fillAmount() : 0;
}

void RewardGoldBonusButton::Close() {
    // Also reached from Tick itself when the time runs out. The panel is not touched, so a window
    // already open stays open and keeps its amount.
    StopCoroutine(_tickRoutine);
    _isOpen = false;
    if (_animator) _animator->SetTrigger("Disable");
    if (_view) _view->SetActive(false);
}

void RewardGoldBonusButton::OnOpen() {
    if (!_isOpen) return;
    RewardGoldBonusPanel* panel = _rewardGoldBonusPanel.Get();
    if (!panel) return;
    // The count must be set before OnOpen, which prints it. The panel then keeps this copy even if
    // the button's amount is recomputed while the window is open.
    panel->SetCount(_initRewardCount);
    panel->OnOpen();
}

void RewardGoldBonusPanel::Serialize(engine::Archive& a) {
    a("_reward", _reward);
    a("_closeButton", _closeButton);
    a("_getButton", _getButton);
    a("_animationWindow", _animationWindow);
    a("_alert", _alert);
    a("_rewardGoldBonusButton", _rewardGoldBonusButton);
    if (!a.Loading()) a("_count", _count);
}

void RewardGoldBonusPanel::Awake() {
    meta_ui::Bind(_clicks, _closeButton, [this] { OnClose(); });
    meta_ui::Bind(_clicks, _getButton, [this] { OnGetReward(); });
}

bool RewardGoldBonusPanel::IsOpen() const {
    return _alert && _alert->activeSelf();
}

void RewardGoldBonusPanel::OnOpen() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlayOpenPoopUp();
    if (_closeButton) _closeButton->gameObject().SetActive(false);
    if (_reward) _reward->text = "+" + FormatDigits::Format(_count);
    meta_ui::ShowWindow(_alert.Get(), _animationWindow.Get());
    // Registered under a name so that OnClose can cancel it.
    Invoke("EnableCloseButton", 2.5f, [this] { EnableCloseButton(); });
}

void RewardGoldBonusPanel::EnableCloseButton() {
    if (_closeButton) _closeButton->gameObject().SetActive(true);
}

void RewardGoldBonusPanel::OnGetReward() {
    AdsManager* ads = AdsManager::Get();
    if (!ads || !IsOpen()) return;
    // The panel may be gone when the ad ends, so the callback goes through a handle.
    engine::Handle<RewardGoldBonusPanel> self(this);
    ads->ShowRewarded(
        [self] {
            RewardGoldBonusPanel* panel = self.Get();
            // Checked again after the ad: a window closed meanwhile pays nothing, and since paying
            // hides the window, a repeated callback cannot pay twice.
            if (!panel || !panel->IsOpen()) return;
            if (AudioManager* audio = AudioManager::Get()) audio->PlayGetReward();
            if (GoldCurrency* gold = meta_ui::Gold(*panel)) gold->Add(panel->_count, false);
            meta_ui::GoldBurst(*panel);
            if (RewardGoldBonusButton* button = panel->_rewardGoldBonusButton.Get())
                button->Close();
            meta_ui::HideWindow(panel->_alert.Get());
        },
        {});
}

void RewardGoldBonusPanel::OnClose() {
    meta_ui::Click();
    // Dismissing the window gives up the offer as well, so the button disappears until a later
    // check.
    if (RewardGoldBonusButton* button = _rewardGoldBonusButton.Get()) button->Close();
    // A call still pending would otherwise bring the close button back too early at the next
    // opening.
    CancelInvoke("EnableCloseButton");
    meta_ui::HideWindow(_alert.Get());
}

}  // namespace game

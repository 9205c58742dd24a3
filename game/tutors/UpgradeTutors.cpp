/*
 * Closes the guided phase in two steps: the first waits for enough gold and points at the upgrades
 * tab, the second points at an upgrade to buy. Gold changes lead through TryStart to Begin;
 * switching the tab on finishes the first step, whose Completed starts the second after a short
 * delay. The purchase stores the keys of both steps and the key of the whole phase.
 */
#include "tutors/UpgradeTutors.hpp"

#include "engine/ui/Toggle.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"

namespace game {

void OpenUpgradesTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_price", _price);
    a("_bottomBar", _bottomBar);
    a("_button", _button);
    a("_upgradeBarrackTutor", _upgradeBarrackTutor);
}

void OpenUpgradesTutor::Start() {
    // Read before the previous step is checked, because CheckStartTutor branches on _isCompleted.
    ReadCompleted();
    if (_button)
        if (auto* toggle = _button->GetComponent<engine::Toggle>())
            _pressed = toggle->onValueChanged.Subscribe([this](bool on) {
                if (on && IsActive()) OnOpen();
            });
    if (TutorStep* previous = _upgradeBarrackTutor.Get()) {
        _previous = previous->Completed.Subscribe([this] { CheckStartTutor(); });
        // It may have handed over on the first frame before this step listened.
        if (previous->IsCompleted()) CheckStartTutor();
    }
}

void OpenUpgradesTutor::CheckStartTutor() {
    if (_goldChanged.Active() || _isFinished) return;
    if (_isCompleted) {
        Begin();
        return;
    }
    // Subscribed before the first try, because TryStart drops the subscription when it succeeds.
    if (auto* gold = GoldCurrency::Instance())
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { TryStart(); });
    TryStart();
}

void OpenUpgradesTutor::TryStart() {
    if (_isStart || _isFinished) return;
    const GoldCurrency* gold = GoldCurrency::Instance();
    // With a price of 100, 99 gold keeps waiting and 100 is enough.
    if (!gold || gold->Value() < _price || OtherRunning()) return;
    if (!_button || !_button->activeInHierarchy()) {
        // Waits for its control; the gold's next change looks again.
        engine::Debug::Log(gameObject().name() + ": the upgrades tab is hidden, waiting");
        return;
    }
    _goldChanged = {};
    // IsActive is still false here, so a tab change this causes cannot finish the step.
    if (_bottomBar) _bottomBar->OnOpen(BottomBar::kBattleTab);
    Begin();
}

void BuyUpgradesTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_button", _button);
    a("_openUpgradesTutor", _openUpgradesTutor);
    a("_scrollRect", _scrollRect);
}

void BuyUpgradesTutor::Start() {
    ReadCompleted();
    if (_button)
        if (auto* item = _button->GetComponentInParent<UpgradeItem>())
            _bought = item->Purchased.Subscribe([this] {
                // Stored before OnOpen, since TutorManager reads the phase's key when Completed is
                // raised.
                SaveCompleted();
                OnOpen();
            });
    if (TutorStep* previous = _openUpgradesTutor.Get()) {
        _previous = previous->Completed.Subscribe(
            [this] { Invoke("InvokeStartTutor", kStartDelay, [this] { InvokeStartTutor(); }); });
    }
}

void BuyUpgradesTutor::InvokeStartTutor() {
    if (_isCompleted || _isFinished) return;
    if (!_button || !_button->activeInHierarchy()) {
        // Bought already or not on the screen: the phase ends rather than trap the player.
        SaveCompleted();
        Skip("the upgrade to buy is not shown");
        return;
    }
    LockCamera(false);
    // Scrolled before Begin, so that Reachable tests the button at its new position.
    if (_scrollRect) _scrollRect->SetVerticalNormalizedPosition(1);
    Begin();
}

void BuyUpgradesTutor::SaveCompleted() {
    // Without a previous step its key is empty, and Store skips empty keys.
    const std::string previous = _openUpgradesTutor ? _openUpgradesTutor->KeyTutor() : "";
    Store({_keyTutor, previous, "tutor_completed"});
}

}  // namespace game

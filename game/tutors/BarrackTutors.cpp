/*
 * Runs two pairs of tutorial steps: press a barrack's cell and buy the barrack, then press the
 * cell again and buy an upgrade. In each pair the second step subscribes to the first one's
 * Completed and begins after a short delay. The second step also stores the keys of both, the
 * first pair when the barrack is built and the second pair when a level is bought. A step that
 * lacks what it needs is skipped with a reason.
 */
#include "tutors/BarrackTutors.hpp"

#include "foundation/Currency.hpp"

namespace game {

namespace {
// Without a gold currency this is 0, so a step with a price above 0 does not start.
int64_t Gold() {
    const GoldCurrency* gold = GoldCurrency::Instance();
    return gold ? gold->Value() : 0;
}
}  // namespace

// The cell steps ------------------------------------------------------------------------------

void CellTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_cell", _cell);
    a("_price", _price);
}

engine::GameObject* CellTutor::Target() const {
    return _cell ? &_cell->gameObject() : nullptr;
}

Building* CellTutor::AllowedSite() const {
    return _cell ? _cell->GetSite() : nullptr;
}

// A step already done raises Completed here, so the step after it is still told to go on. The
// caller must stop when this returns false, as the cell is then not listened to.
bool CellTutor::SetUpCell(std::function<bool()> counts) {
    ReadCompleted();
    if (_isCompleted) {
        Completed.Raise();
        return false;
    }
    if (!_cell) {
        Skip("no barrack cell");
        return false;
    }
    // `counts` is asked at each press, not once here, so a press made too early is ignored and a
    // later one can still finish the step.
    _opened = _cell->Opened.Subscribe([this, counts = std::move(counts)] {
        if (counts()) OnOpen();
    });
    return true;
}

// Holds one subscription, so a second call replaces the first check. It reacts to changes only;
// gold already in hand needs a direct call of the check.
void CellTutor::ListenToGold(std::function<void()> check) {
    if (auto* gold = GoldCurrency::Instance())
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe(std::move(check));
}

// The first barrack ---------------------------------------------------------------------------

void OpenBarrackTutor::Serialize(engine::Archive& a) {
    CellTutor::Serialize(a);
    a("_isPrice", _isPrice);
}

void OpenBarrackTutor::Start() {
    // A press counts once the interface is locked for it, also in the moment before the hand.
    if (!SetUpCell([this] { return _locked || _isStart; })) return;
    if (_isPrice) {
        ListenToGold([this] { CheckStartTutor(); });
        // The gold may be enough already, and no change would then come to report it. With a
        // `_price` of 100, 100 gold starts the step and 99 waits.
        CheckStartTutor();
        return;
    }
    ActivationButtons(false);
    Invoke("StartTutor", kStartDelay, [this] { StartTutor(); });
}

void OpenBarrackTutor::CheckStartTutor() {
    if (_isStart || Gold() < _price) return;
    StartTutor();
}

void OpenBarrackTutor::StartTutor() {
    // A press during the start delay can finish the step before the delayed call arrives; it must
    // not begin again then.
    if (_isFinished) return;
    Begin();
}

void BuyBarrackTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_button", _button);
    a("_openBarrackPanel", _openBarrackPanel);
    a("_openBarrackTutor", _openBarrackTutor);
    a("_clickPanel", _clickPanel);
    a("_barrack", _barrack);
}

void BuyBarrackTutor::Start() {
    ReadCompleted();
    // The panel serves other buildings too, so only an event for this step's own barrack finishes
    // it.
    if (_openBarrackPanel)
        _bought = _openBarrackPanel->Opened.Subscribe([this] {
            if (_openBarrackPanel->GetBuilding() == _barrack.Get()) OnOpen();
        });
    if (_openBarrackTutor)
        _previous = _openBarrackTutor->Completed.Subscribe([this] { StartTutor(); });
    // Saving hangs on the build itself, so both keys are stored even if this step is not on screen
    // at that moment.
    if (_barrack) _buildUp = _barrack->BuildUp.Subscribe([this] { SaveCompleted(); });
}

void BuyBarrackTutor::StartTutor() {
    Invoke("InvokeStart", kStartDelay, [this] { InvokeStart(); });
}

// The checks come after the delay, so they see the barrack as it is when the step would appear. A
// completed step passes them all by and goes straight to Begin.
void BuyBarrackTutor::InvokeStart() {
    if (_isFinished) return;
    if (!_isCompleted && _barrack && _barrack->GetIsOpen()) {
        // Built already (its key was lost): nothing to buy, the build counts.
        SaveCompleted();
        Skip("the barrack is built already");
        return;
    }
    if (!_isCompleted && _barrack && _barrack->GetIsBuilding()) {
        // Paid before a restart: the commander builds it, and the build stores both steps.
        Skip("the barrack is bought already");
        return;
    }
    if (!_isCompleted && (!_button || !_barrack)) {
        Skip("no buy button or barrack");
        return;
    }
    Begin();
}

bool BuyBarrackTutor::Ready() const {
    return _openBarrackPanel && _openBarrackPanel->GetBuilding() == _barrack.Get();
}

void BuyBarrackTutor::LockExtra(bool value) {
    LockCamera(value);
    LockClickPanel(value, _clickPanel.Get());
}

// Both keys go into one Store call; without a linked cell step the second is empty text.
void BuyBarrackTutor::SaveCompleted() {
    const std::string previous = _openBarrackTutor ? _openBarrackTutor->KeyTutor() : "";
    Store({_keyTutor, previous});
}

// The first upgrade ---------------------------------------------------------------------------

void OpenBarrackUpgradeTutor::Serialize(engine::Archive& a) {
    CellTutor::Serialize(a);
    a("_bottomBar", _bottomBar);
}

void OpenBarrackUpgradeTutor::Start() {
    if (!SetUpCell([this] { return IsActive(); })) return;
    // The first check comes with the next gold change, not here.
    ListenToGold([this] { CheckStartTutor(); });
}

void OpenBarrackUpgradeTutor::CheckStartTutor() {
    if (_isStart || _isFinished) return;
    const Building* site = _cell ? _cell->GetSite() : nullptr;
    // Only a built barrack has levels, and only the gold for its next one makes the press worth it.
    if (!site || !site->GetIsOpen() || site->IsMaxLvl()) return;
    // Both limits must be met: with a `_price` of 50 and an upgrade at 80, 60 gold waits and 80
    // starts the step.
    if (Gold() < _price || Gold() < site->PriceUpgrade()) return;
    // Returning here keeps the gold subscription, so the next change tries again once the other
    // step has ended.
    if (OtherRunning()) return;
    // Every condition holds now, so later gold changes need not run the check any more.
    _goldChanged = {};
    if (_bottomBar) _bottomBar->OnOpen(BottomBar::kBattleTab);
    Begin();
}

void UpgradeBarrackTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_button", _button);
    a("_upgradeBarrackPanel", _upgradeBarrackPanel);
    a("_openBarrackUpgradeTutor", _openBarrackUpgradeTutor);
    a("_clickPanel", _clickPanel);
}

// This step has no cell of its own and finds the site through the step before it. The handle is
// typed as the base step, hence the cast; a missing link anywhere gives null.
Building* UpgradeBarrackTutor::AllowedSite() const {
    auto* previous = dynamic_cast<OpenBarrackUpgradeTutor*>(_openBarrackUpgradeTutor.Get());
    const engine::GameObject* cell = previous ? previous->Target() : nullptr;
    auto* barrackCell = cell ? cell->GetComponent<BarrckCell>() : nullptr;
    return barrackCell ? barrackCell->GetSite() : nullptr;
}

void UpgradeBarrackTutor::Start() {
    ReadCompleted();
    if (_isCompleted) Completed.Raise();
    // Any level bought counts, even without the step on screen.
    if (_upgradeBarrackPanel)
        _bought = _upgradeBarrackPanel->Opened.Subscribe([this] {
            // The keys are stored before OnOpen ends the step, so whatever follows from it finds
            // them saved.
            SaveCompleted();
            OnOpen();
        });
    if (_openBarrackUpgradeTutor)
        _previous = _openBarrackUpgradeTutor->Completed.Subscribe([this] { StartTutor(); });
}

void UpgradeBarrackTutor::StartTutor() {
    Invoke("InvokeStart", kStartDelay, [this] { InvokeStart(); });
}

// Only a step still to be done needs its button; a completed one goes on to Begin without it.
void UpgradeBarrackTutor::InvokeStart() {
    if (_isFinished) return;
    if (!_isCompleted && !_button) {
        Skip("no upgrade button");
        return;
    }
    Begin();
}

// The panel must show the same barrack the cell step pointed at; with another building in it the
// button is not the taught one.
bool UpgradeBarrackTutor::Ready() const {
    return _upgradeBarrackPanel && _upgradeBarrackPanel->GetBuilding() == AllowedSite();
}

void UpgradeBarrackTutor::LockExtra(bool value) {
    LockCamera(value);
    LockClickPanel(value, _clickPanel.Get());
}

void UpgradeBarrackTutor::SaveCompleted() {
    const std::string previous =
        _openBarrackUpgradeTutor ? _openBarrackUpgradeTutor->KeyTutor() : "";
    Store({_keyTutor, previous});
}

}  // namespace game

#include "tutors/EquipmentTutors.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"

namespace game {

namespace {
// The first tile the bag shows that is not worn: the list is laid out in reverse.
EquipmentItem* FirstUnworn(EquipmentPanel* panel) {
    if (!panel) return nullptr;
    const EquipmentItems& items = panel->GetEquipmentItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (EquipmentItem* item = it->Get();
            item && !item->gameObject().destroyPending() && !item->IsEquip())
            return item;
    return nullptr;
}

bool InfoShown(const EquipmentInfo* info) {
    return info && info->gameObject().activeInHierarchy() && !info->GetUniqueId().empty();
}
}  // namespace

// Open the bag -------------------------------------------------------------------------------

void OpenEquipmentTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_bottomBar", _bottomBar);
    a("_button", _button);
    a("_openEquipmentPanel", _openEquipmentPanel);
}

void OpenEquipmentTutor::Awake() {
    // Before the window's own start, which raises Closed at once when it was seen already.
    ReadCompleted();
    if (_openEquipmentPanel)
        _closed = _openEquipmentPanel->Closed.Subscribe([this] { StartTutor(); });
    if (_button)
        if (auto* toggle = _button->GetComponent<engine::Toggle>())
            _pressed = toggle->onValueChanged.Subscribe([this](bool on) {
                if (on && IsActive()) OnOpen();
            });
}

void OpenEquipmentTutor::StartTutor() {
    if (_isCompleted || _isStart) {
        Begin();
        return;
    }
    if (!_waitRoutine) _waitRoutine = StartCoroutine(WaitForBag());
}

bool OpenEquipmentTutor::CanStart() const {
    return _button && _button->activeInHierarchy() && !OtherRunning() &&
           FirstUnworn(EquipmentPanel::Get());
}

engine::Routine OpenEquipmentTutor::WaitForBag() {
    // The bag tab stays hidden until the upgrade steps end, and the first chest fills the bag.
    while (!CanStart()) co_await engine::WaitForSeconds(kRecheck);
    _waitRoutine = {};
    if (_bottomBar) _bottomBar->OnOpen(BottomBar::kBattleTab);
    Begin();
}

// Tap an item ----------------------------------------------------------------------------------

void OpenEquipmentItemTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_openEquipmentTutor", _openEquipmentTutor);
    a("_equipmentInfo", _equipmentInfo);
    a("_equipmentPanel", _equipmentPanel);
    a.State("_equipmentItem", _equipmentItem);
}

void OpenEquipmentItemTutor::Awake() {
    ReadCompleted();
    if (_openEquipmentTutor)
        _previous = _openEquipmentTutor->Completed.Subscribe([this] { StartTutor(); });
}

engine::GameObject* OpenEquipmentItemTutor::Target() const {
    EquipmentItem* item = _equipmentPanel && !_equipmentItem.empty()
                              ? _equipmentPanel->FindItem(_equipmentItem)
                              : nullptr;
    return item ? &item->gameObject() : nullptr;
}

void OpenEquipmentItemTutor::StartTutor() {
    if (_isFinished) return;
    if (!_isCompleted && !_isStart) {
        EquipmentItem* item = FirstUnworn(_equipmentPanel.Get());
        if (!item) {
            // Nothing is stored: the chain comes back at the next start.
            Skip("the bag has no item to wear");
            return;
        }
        _equipmentItem = item->UniqueId();
    }
    Begin();
}

bool OpenEquipmentItemTutor::Done() const {
    return InfoShown(_equipmentInfo.Get());
}

void OpenEquipmentItemTutor::OnOpen() {
    // The item whose window is open is the one the next step wears.
    if (InfoShown(_equipmentInfo.Get())) _equipmentItem = _equipmentInfo->GetUniqueId();
    TutorStep::OnOpen();
}

// Wear it --------------------------------------------------------------------------------------

void EquipItemTutor::Serialize(engine::Archive& a) {
    TutorStep::Serialize(a);
    a("_button", _button);
    a("_openEquipmentItemTutor", _openEquipmentItemTutor);
    a("_equipmentInfo", _equipmentInfo);
    a("_equipmentPanel", _equipmentPanel);
    a("_openEquipmentTutor", _openEquipmentTutor);
}

void EquipItemTutor::Awake() {
    ReadCompleted();
    if (_openEquipmentItemTutor)
        _previous = _openEquipmentItemTutor->Completed.Subscribe(
            [this] { Invoke("InvokeStartTutor", kStartDelay, [this] { InvokeStartTutor(); }); });
    // The window's own handler wears the item; this one only ends the chain.
    if (_button)
        if (auto* button = _button->GetComponent<engine::Button>())
            _pressed = button->onClick.Subscribe([this] {
                if (!IsActive()) return;
                SaveCompleted();
                OnOpen();
            });
}

bool EquipItemTutor::Ready() const {
    return InfoShown(_equipmentInfo.Get());
}

void EquipItemTutor::InvokeStartTutor() {
    if (_isFinished) return;
    if (!_isCompleted && !_isStart && !Ready()) {
        // Closed in the moment between the steps: the window opens again for the item.
        const std::string id =
            _openEquipmentItemTutor ? _openEquipmentItemTutor->PickedItem() : std::string();
        EquipmentItem* item =
            _equipmentPanel && !id.empty() ? _equipmentPanel->FindItem(id) : nullptr;
        if (!item) {
            Skip("the item to wear is gone");
            return;
        }
        item->OnOpenInfo();
    }
    Begin();
}

void EquipItemTutor::SaveCompleted() {
    Store({_keyTutor, _openEquipmentItemTutor ? _openEquipmentItemTutor->KeyTutor() : "",
           _openEquipmentTutor ? _openEquipmentTutor->KeyTutor() : ""});
}

}  // namespace game

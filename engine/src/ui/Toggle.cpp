/*
 * Holds an on/off state, shows it through a graphic and reports changes. Clicks and setters go
 * through Set, which consults the group while both are active; the toggle registers with its group
 * when enabled and leaves it when disabled.
 */
#include "engine/ui/Toggle.hpp"

namespace engine {

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    isOn_ = value;
    ToggleGroup* g = group_.Get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        if (!isOn_ && !g->AnyTogglesOn() && !g->allowSwitchOff) {
            isOn_ = true;  // the group must keep one on
            return;
        }
        // The group hears of the change before this toggle updates its graphic and raises its own
        // event.
        if (isOn_) g->NotifyToggleOn(*this, sendCallback);
    }
    UpdateGraphic();
    if (sendCallback) onValueChanged.Raise(isOn_);
}

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}
void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    // The old group must be left while the handle still points to it.
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = Handle<ToggleGroup>(newGroup);
    if (newGroup && isActiveAndEnabled()) {
        newGroup->Register(*this);
        // A toggle that joins while on announces itself like one just switched on.
        if (isOn_) newGroup->NotifyToggleOn(*this, true);
    }
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) g->Register(*this);
    UpdateGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.Get()) g->Unregister(*this);
}

void Toggle::Serialize(Archive& a) {
    Selectable::Serialize(a);
    a("graphic", graphic);
    a("group", group_);
    a("isOn", isOn_);
}

}  // namespace engine

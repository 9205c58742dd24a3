/*
 * Keeps a set of toggles down to one that is on, and at least one unless allowSwitchOff is set.
 * Members are held as handles, and each pass over them works on a fresh list of those that still
 * resolve, so a change to the group made by a callback does not invalidate the loop.
 */
#include "engine/ui/ToggleGroup.hpp"

#include <algorithm>

#include "engine/ui/Toggle.hpp"

namespace engine {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& h : toggles_)
        if (Toggle* t = h.Get()) out.push_back(t);
    return out;
}

void ToggleGroup::Register(Toggle& t) {
    for (const auto& h : toggles_)
        if (h.Get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
    // Handles whose toggle is gone leave in the same pass.
    std::erase_if(toggles_, [&](const Handle<Toggle>& h) { return !h || h.Get() == &t; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool sendCallback) {
    for (Toggle* t : toggles())
        if (t != &on) t->Set(false, sendCallback);
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->Set(false, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    const auto list = toggles();
    if (list.empty()) return;
    if (!allowSwitchOff && !AnyTogglesOn()) {
        list.front()->SetIsOn(true);
        return;
    }
    // With A, B and C registered in that order and B and C on, B stays on and C is switched off.
    const auto on = ActiveToggles();
    if (on.size() > 1) NotifyToggleOn(*on.front(), true);
}

void ToggleGroup::Start() {
    EnsureValidState();
}

void ToggleGroup::Serialize(Archive& a) {
    a("allowSwitchOff", allowSwitchOff);
}

}  // namespace engine

/*
 * Tracks whether the pointer is pressed on or inside a control and passes pointer calls on as
 * events. Press and enter events need IsInteractable; release and exit events do not, so listeners
 * hear the end even if the control was locked meanwhile.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/ui/CanvasGroup.hpp"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Selectable::OnPointerDown(const PointerEvent& e) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    onPointerDown.Raise(e);
}

void Selectable::OnPointerUp(const PointerEvent& e) {
    pointerDown_ = false;
    onPointerUp.Raise(e);
}

void Selectable::OnPointerEnter(const PointerEvent& e) {
    pointerInside_ = true;
    if (IsInteractable()) onPointerEnter.Raise(e);
}

void Selectable::OnPointerExit(const PointerEvent& e) {
    pointerInside_ = false;
    onPointerExit.Raise(e);
}

// Clears the state without raising release or exit events.
void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
}

void Selectable::Serialize(Archive& a) {
    a("interactable", interactable);
    a("targetGraphic", targetGraphic);
}

}  // namespace engine

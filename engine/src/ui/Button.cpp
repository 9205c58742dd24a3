/*
 * Raises onClick on a pointer click while the button is interactable.
 */
#include "engine/ui/Button.hpp"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    onClick.Raise();
}

}  // namespace engine

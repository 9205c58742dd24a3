#pragma once

#include "engine/ui/Selectable.hpp"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    RR_COMPONENT(Button)
    // Raised by a click (press and release over the button) while it is interactable.
    Event<> onClick;

    void OnPointerClick(const PointerEvent& e) override;
};

}  // namespace engine

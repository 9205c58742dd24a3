#pragma once

#include "engine/Event.hpp"
#include "engine/ui/PointerEvent.hpp"

namespace engine {

// The screen-wide catcher laid under the open panels, on the object whose Image (alpha 0 is
// fine) covers the screen. Its rule:
//  - a press on it raises `onClose` (the listeners close their panels), and then, in the same
//    routing step, the event system hands the same press to the world tap hook;
//  - so a building under the catcher still gets its tap, and the close always runs before that
//    tap opens a panel, never after;
//  - other widgets under the catcher do not get the press; the panels above it do, as it never
//    sees presses that land on them.
// Disabled, the image swallows presses like any other image and nothing is raised.
class TapCatcher : public Component, public IPointerDownHandler {
  public:
    RR_COMPONENT(TapCatcher)
    Event<> onClose;

    void OnPointerDown(const PointerEvent& e) override;
};

}  // namespace engine

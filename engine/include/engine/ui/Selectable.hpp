#pragma once

#include "engine/Event.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/PointerEvent.hpp"

namespace engine {

// Base of the controls. Its pointer events are there for other components to subscribe to
// (press feedback, hold-to-repeat). Down and enter are raised only while the control can be
// interacted with; up and exit always, so that whatever a press started can end.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;

    Event<const PointerEvent&> onPointerDown;
    Event<const PointerEvent&> onPointerUp;
    Event<const PointerEvent&> onPointerEnter;
    Event<const PointerEvent&> onPointerExit;

    // Its own flag, its object's activity and every canvas group above it.
    bool IsInteractable() const;
    bool isPointerDown() const { return pointerDown_; }
    bool isPointerInside() const { return pointerInside_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;

    void Serialize(Archive& a) override;

  protected:
    void OnDisable() override;

  private:
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace engine

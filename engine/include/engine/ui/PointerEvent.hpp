#pragma once

#include "engine/GameObject.hpp"

namespace engine {

// What a pointer handler is told. Positions are screen pixels (origin bottom left, y up). The
// object pointers are valid for the duration of the call only.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position{};
    Vec2 pressPosition{};
    Vec2 delta{};                                 // since the previous pointer event
    GameObject* pointerCurrentRaycast = nullptr;  // the topmost catcher under the pointer, or null
    GameObject* pointerPress = nullptr;           // the object that took the press
    GameObject* rawPointerPress = nullptr;        // the catcher hit by the press
    GameObject* pointerDrag = nullptr;
    GameObject* pointerEnter = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
};

// A component implements any of these to receive pointer events. Down, up, click and the drag
// events go to the first object, from the hit catcher up through its parents, that has an active
// and enabled component implementing the interface; every such component on that object is
// called, in component order. Enter and exit reach each object whose subtree the pointer enters
// or leaves.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

// Goes to the object that took the press, wherever the pointer is released.
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

// Only when released over the object that took the press, and only if no drag began meanwhile on
// another object.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEvent& e) = 0;
};

class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& e) = 0;
};

// At the press, on the object that would be dragged.
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(const PointerEvent& e) = 0;
};

// Once the pointer has moved past the drag threshold.
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
};

// The object to drag is the first one up from the hit catcher that implements this.
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};

class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace engine

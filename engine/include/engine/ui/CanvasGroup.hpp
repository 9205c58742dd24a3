#pragma once

#include "engine/GameObject.hpp"

namespace engine {

// Applies to its object and everything below it.
class CanvasGroup : public Component {
  public:
    RR_COMPONENT(CanvasGroup)
    float alpha = 1;             // multiplies the drawn alpha; 0 still catches taps
    bool interactable = true;    // false: controls below cannot be pressed
    bool blocksRaycasts = true;  // false: nothing below catches taps

    void Serialize(Archive& a) override;
};

// False when an enabled group on the object or above it is not interactable.
bool GroupsAllowInteraction(const GameObject& object);

}  // namespace engine

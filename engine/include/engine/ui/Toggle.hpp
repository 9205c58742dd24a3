#pragma once

#include "engine/ui/Selectable.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    RR_COMPONENT(Toggle)
    // Shown (enabled) while the toggle is on; may be null.
    Handle<Graphic> graphic;
    // Raised with the new state. In a group, the toggles switched off are told first.
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // In a group without switch-off, turning off the only toggle that is on is refused.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* group);

    // A click flips it while it is interactable.
    void OnPointerClick(const PointerEvent& e) override;
    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void UpdateGraphic();
    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

}  // namespace engine

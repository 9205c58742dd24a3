#pragma once

#include <vector>

#include "engine/GameObject.hpp"

namespace engine {

class Toggle;

// At most one toggle of the group is on; without `allowSwitchOff`, exactly one once any is.
class ToggleGroup : public Component {
  public:
    RR_COMPONENT(ToggleGroup)
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Registered toggles, in registration order (enable order).
    std::vector<Toggle*> toggles() const;

    void Serialize(Archive& a) override;

  protected:
    void Start() override;

  private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    void NotifyToggleOn(Toggle& on, bool sendCallback);
    void EnsureValidState();
    std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine

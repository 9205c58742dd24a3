#pragma once

#include "engine/Component.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// One rising coin number of the pool: about 0.7 s from activation until it is free again.
class DamageText : public engine::Component {
  public:
    RR_COMPONENT(DamageText)
    int Value() const { return _value; }
    void SetValue(int v) { _value = v; }
    bool GetActive() const { return _active; }
    bool IsCrit() const { return _isCrit; }
    void SetIsCrit(bool v) { _isCrit = v; }
    engine::Text* Label() const { return _count.Get(); }
    void Disable();
    void Serialize(engine::Archive& a) override;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    engine::Handle<engine::Text> _count;
    engine::Handle<engine::GameObject> _critIcon;
    int _value = 0;
    float _speed = 0.05f;
    bool _active = false;
    bool _isCrit = false;
};

}  // namespace game

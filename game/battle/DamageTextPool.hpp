#pragma once

#include "engine/Engine.hpp"

namespace game {

// Coin numbers over paid hits.
class DamageTextPool : public engine::Component {
  public:
    RR_COMPONENT(DamageTextPool)
    static DamageTextPool* Get();
    void ShowText(int value, engine::GameObject* target, bool isCrit);
    int GetShownCount() const { return _shownCount; }
    void Serialize(engine::Archive& a) override { a("_shownCount", _shownCount); }

  protected:
    void Awake() override;

  private:
    int _shownCount = 0;
};

}  // namespace game

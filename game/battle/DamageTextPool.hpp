#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Particles.hpp"

namespace game {

class DamageText;

// Coin numbers and bursts over paid hits, from pools made once at level start; when every
// number is busy the new one is dropped (the gold is paid regardless).
class DamageTextPool : public engine::Component {
  public:
    RR_COMPONENT(DamageTextPool)
    static DamageTextPool* Get();
    void ShowText(int value, engine::GameObject* target, bool isCrit);
    void ShowParticle(engine::Vec3 position);
    int GetShownCount() const { return _shownCount; }
    const std::vector<DamageText*>& Texts() const { return _clickTexts; }
    const std::vector<engine::ParticleSystem*>& Effects() const { return _effects; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    std::string _damageText;
    std::string _effect;
    int _countInitObj = 10;
    engine::Handle<engine::GameObject> _parent;
    std::vector<DamageText*> _clickTexts;  // children of the pool's parent; live with it
    std::vector<engine::ParticleSystem*> _effects;
    int _shownCount = 0;
};

}  // namespace game

#pragma once

#include "battle/FighterSide.hpp"
#include "engine/Component.hpp"

namespace game {

// The attack cycle every fighter shares: the target search, the swing, and the cooldown that
// keeps `_isAttack` set until it ends. The blow itself (AttackEffect) is the kind's. Instantiated
// for both sides in FighterAttack.cpp.
template <class Side>
class FighterAttack : public engine::Component {
  public:
    float AttackCooldown() const { return _attackCooldown; }
    typename Side::Damage Damage() const { return _damage; }
    void SetDamage(typename Side::Damage d) { _damage = d; }
    float GetDistanceAttack() const { return _distanceAttack; }
    bool GetIsAttack() const { return _isAttack; }
    typename Side::Foe* GetTarget() const { return _target.Get(); }

    // The nearest registered foe, kept in `_target`; null without a registry or a foe.
    virtual typename Side::Foe* FindTarget();
    // Starts the swing; the blow lands at the animation's "shot" (AttackEffect).
    void Attack();
    // Ends by starting the cooldown, also when nothing was hit.
    virtual void AttackEffect() = 0;

  protected:
    explicit FighterAttack(typename Side::Damage damage) : _damage(damage) {}
    void Awake() override;
    void StartCooldown();

    float _attackCooldown = 1;
    typename Side::Damage _damage;
    float _distanceAttack = 0;
    bool _isAttack = false;
    engine::Handle<typename Side::Self> _base;
    engine::Handle<typename Side::Animator> _animator;
    engine::Handle<typename Side::Foe> _target;

  private:
    engine::Routine Cooldown();
};

}  // namespace game

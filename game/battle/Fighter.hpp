#pragma once

#include "battle/FighterSide.hpp"
#include "engine/Engine.hpp"
#include "engine/Tween.hpp"

namespace game {

class BattleManager;

// The life every fighter shares, on either side: health, the hit shake, death, and the battle
// registry it belongs to. What a fighter does each frame is its kind's (FighterKind.hpp); this
// base has no per-frame behaviour. Instantiated for both sides in Fighter.cpp.
template <class Side>
class Fighter : public engine::Component {
  public:
    engine::Event<double> TakenDamage;         // the new current health, after every hit
    engine::Event<typename Side::Self*> Died;  // once per life

    BattleManager* GetBattleManager() const { return _battleManager.Get(); }
    void SetBattleManager(BattleManager* m) { _battleManager = m; }
    double MaxHealth() const { return _maxHeath; }
    void SetMaxHealth(double h) { _maxHeath = h; }
    double CurrentHealth() const { return _currentHealth; }
    bool IsDeath() const { return _isDeath; }
    // Dead, or off the field (pooled, or put away at the end): nobody aims at it.
    bool IsTargetable() const { return !_isDeath && gameObject().activeInHierarchy(); }

    // Ignored once dead, so a fighter dies once per life.
    virtual void TakeDamage(double damage);
    virtual void Death();

  protected:
    void Awake() override;
    // A fighter removed without dying (a scene change) must not stay registered.
    void OnDestroy() override;
    // The health, then the movement and the attack part, under their code names.
    void SerializeLife(engine::Archive& a);

    double _maxHeath = 100;
    double _currentHealth = 100;
    bool _isDeath = false;
    engine::Handle<typename Side::Movement> _movement;
    engine::Handle<typename Side::Attack> _attackCharacter;
    engine::Handle<engine::GameObject> _model;  // shakes on a hit; the fighter itself without one
    engine::Handle<BattleManager> _battleManager;
    engine::TweenHandle _hitTweener;
};

}  // namespace game

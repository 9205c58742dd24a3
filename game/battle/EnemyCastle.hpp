#pragma once

#include <string>
#include <vector>

#include "engine/CameraRig.hpp"
#include "engine/Engine.hpp"
#include "engine/Tween.hpp"

namespace game {

class BattleManager;
class CastleAnimator;
class CellEnemy;
class DelayPanel;
class Enemie;

// One wave: enemy templates ("templates/MeleeEnemie"), in order.
struct WaveEnemie {
    std::vector<std::string> _enemies;
    const std::vector<std::string>& GetEnemies() const { return _enemies; }
    void Serialize(engine::Archive& a) { a.Templates("_enemies", _enemies); }
};

// The enemy castle: health, a pool of enemies (one per guard post, drawn from the waves in
// order) sent to empty posts after a countdown, and its fall. `Died` comes 2 s after the fall.
class EnemyCastle : public engine::Component {
  public:
    RR_COMPONENT(EnemyCastle)
    engine::Event<double> TakenDamage;
    engine::Event<> Died;

    bool GetIsDeath() const { return _isDeath; }
    bool IsDeath() const { return _isDeath; }
    double Health() const { return _currentHealth; }
    double MaxHealth() const { return _maxHeath; }
    const std::vector<engine::Handle<Enemie>>& Pool() const { return _poolEnemies; }
    const std::vector<engine::Handle<CellEnemy>>& Cells() const { return _cellEnemy; }

    void TakeDamage(double damage);
    // The last pooled enemy that is not active, or null.
    Enemie* GetEnemie() const;
    // The first post without a living enemy, or null.
    CellEnemy* GetCell() const;
    void ResetEnemyCell(Enemie* enemie);
    void InstancePool();
    void Death();
    void InvokeAnimation();
    void InvokeDiedEvent();

    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine SummonRoutine();
    engine::GameObject& SummonPoint() const;

    float _delay = 3;
    std::vector<WaveEnemie> _waves;
    engine::Handle<engine::GameObject> _summonPosition;
    engine::Handle<engine::GameObject> _parent;
    std::vector<engine::Handle<CellEnemy>> _cellEnemy;
    engine::Handle<BattleManager> _battleManager;
    engine::Handle<DelayPanel> _delayPanel;
    double _maxHeath = 1000;
    engine::Handle<CastleAnimator> _castleAnimator;
    engine::Handle<engine::VirtualCamera> _victoryCamera;
    std::vector<engine::Handle<engine::GameObject>> _disableObjects;
    engine::Handle<engine::GameObject> _model;
    bool _isDeath = false;
    double _currentHealth = 1000;
    int _numberWave = 0;
    std::vector<engine::Handle<Enemie>> _poolEnemies;
    std::vector<engine::Subscription> _poolSubscriptions;
    engine::TweenHandle _hitTweener;
    bool _pooled = false;
};

}  // namespace game

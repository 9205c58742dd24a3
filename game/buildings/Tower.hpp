#pragma once

#include <string>

#include "buildings/Building.hpp"

namespace game {

class Enemie;
class TowerAnimator;

// A tower site: once open it shoots the nearest enemy every cycle and pays gold for every hit.
class Tower : public Building {
  public:
    RR_COMPONENT(Tower)

    float Damage() const { return _damage; }
    void SetDamage(float v) { _damage = v; }
    int Reward() const { return _reward; }
    void SetReward(int v) { _reward = v; }
    bool IsOpenPanel() const { return _isOpenPanel; }
    void SetIsOpenPanel(bool v) { _isOpenPanel = v; }
    int PriceUpgrade() const { return _priceUpgrade; }
    void SetPriceUpgrade(int v) { _priceUpgrade = v; }
    engine::GameObject* GetUpgradeTowerPanel() const { return _upgradeTowerPanel.Get(); }
    engine::GameObject* GetOpenTowerPanel() const { return _openTowerPanel.Get(); }
    int GetPriceOpen() const override { return _priceOpen; }
    int GetPriceUpgrade() const override { return _priceUpgrade; }
    float GetDamagePrecent() const { return _damagePrecent; }
    float GetRewardPrecent() const { return _rewardPrecent; }
    float GetUpgradePrecent() const { return _upgradePrecent; }
    int GetId() const override { return _id; }
    static float GetPrecent(float value, float precent) { return value * precent / 100; }
    Enemie* GetTarget() const { return _target.Get(); }
    bool GetIsCrit() const { return _isCrit; }
    int GetShotCount() const { return _shotCount; }

    void OnTap() override;

    void Load();
    // The nearest targetable enemy of the battle manager's list, or none.
    Enemie* FindTarget();
    bool CheckCritDamage();
    // Fires at the current target; nothing without one, or once the battle has ended.
    void CreateProjectile();
    void AddReward();

    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void Update() override;
    const char* KindKey() const override { return "tower"; }
    void PlayBuildUp() override;
    void StartWork() override { StartAttacking(); }
    engine::GameObject* OrderMarker() const override { return _buildObject.Get(); }

  private:
    engine::Routine Attack();
    void StartAttacking();
    bool BattleOver() const;

    int _id = 0;
    int _priceOpen = 0;
    int _priceUpgrade = 0;
    std::string _projectile;
    float _damage = 0;
    int _reward = 0;
    engine::Handle<TowerAnimator> _animator;
    engine::Handle<engine::GameObject> _buildObject;
    engine::Handle<engine::GameObject> _pointUpgrade;
    engine::Handle<engine::GameObject> _pointOpen;
    engine::Handle<engine::GameObject> _spawnPoint;
    engine::Handle<engine::GameObject> _upgradeTowerPanel;
    engine::Handle<engine::GameObject> _openTowerPanel;
    engine::Handle<engine::GameObject> _visual;
    float _damagePrecent = 10;
    float _rewardPrecent = 8;
    float _upgradePrecent = 17;
    bool _isOpenPanel = false;
    bool _isCrit = false;
    engine::Handle<Enemie> _target;
    bool _attacking = false;
    int _shotCount = 0;
};

}  // namespace game

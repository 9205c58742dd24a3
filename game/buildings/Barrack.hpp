#pragma once

#include <string>

#include "buildings/Building.hpp"

namespace game {

class BarrackAnimator;
class Character;

// A barrack site: once open it summons a warrior every cycle, stronger with every level.
class Barrack : public Building {
  public:
    RR_COMPONENT(Barrack)

    float Damage() const { return _damage; }
    void SetDamage(float v) { _damage = v; }
    float Health() const { return _health; }
    void SetHealth(float v) { _health = v; }
    int Reward() const { return _reward; }
    void SetReward(int v) { _reward = v; }
    bool IsOpenPanel() const { return _isOpenPanel; }
    void SetIsOpenPanel(bool v) { _isOpenPanel = v; }
    int PriceUpgrade() const { return _priceUpgrade; }
    void SetPriceUpgrade(int v) { _priceUpgrade = v; }
    void SetIsEndGame() { _isEndGame = true; }
    bool GetIsEndGame() const { return _isEndGame; }
    engine::GameObject* GetOpenBarrackPanel() const { return _openBarrackPanel.Get(); }
    engine::GameObject* GetUpgradeBarrackPanel() const { return _upgradeBarrackPanel.Get(); }
    int GetPriceOpen() const override { return _priceOpen; }
    int GetPriceUpgrade() const override { return _priceUpgrade; }
    float GetDamagePrecent() const { return _damagePrecent; }
    float GetHealthPrecent() const { return _healthPrecent; }
    float GetRewardPrecent() const { return _rewardPrecent; }
    float GetUpgradePrecent() const { return _upgradePrecent; }
    float GetGemPrecent() const { return _gemPrecent; }
    int GetId() const override { return _id; }
    const std::string& GetUnitPrefab() const { return _unitPrefab; }
    static float GetPrecent(float value, float precent) { return value * precent / 100; }
    // How many warriors this barrack has created since the level loaded.
    int GetSummonedCount() const { return _summonedCount; }

    void OnTap() override;

    // Replays one upgrade per stored level on the level-data stats.
    void Load();
    // Creates the warrior; the spawn animation calls it about 0.23 s after the "Spawn" trigger.
    Character* CreatedUnit();
    bool CheckSuperUnit();

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    const char* KindKey() const override { return "barrack"; }
    void PlayBuildUp() override;
    void StartWork() override { StartSummoning(); }
    engine::GameObject* OrderMarker() const override { return _icon.Get(); }

  private:
    engine::Routine SummonWarrior();
    void StartSummoning();

    int _id = 0;
    int _priceOpen = 0;
    int _priceUpgrade = 0;
    std::string _unitPrefab;
    engine::Handle<engine::GameObject> _openBarrackPanel;
    engine::Handle<engine::GameObject> _upgradeBarrackPanel;
    engine::Handle<engine::GameObject> _parent;
    float _damage = 0;
    float _health = 0;
    int _reward = 0;
    engine::Handle<BarrackAnimator> _animator;
    engine::Handle<engine::GameObject> _icon;
    engine::Handle<engine::GameObject> _pointWindowOpen;
    engine::Handle<engine::GameObject> _pointWindowUpgrade;
    engine::Handle<engine::GameObject> _visual;
    float _damagePrecent = 10;
    float _healthPrecent = 10;
    float _rewardPrecent = 8;
    float _upgradePrecent = 17;
    float _gemPrecent = 30;
    bool _isOpenPanel = false;
    bool _isEndGame = false;
    bool _summoning = false;
    int _summonedCount = 0;
};

}  // namespace game

#pragma once

#include <string>

#include "buildings/Building.hpp"

namespace game {

class Character;
class OpenBarrackPanel;
class UpgradeBarrackPanel;

// A barrack site: once open it summons a warrior every cycle (its summon loop is the site's work
// loop), stronger with every level.
class Barrack : public Building {
  public:
    RR_COMPONENT(Barrack)
    Barrack();

    float Health() const { return _health; }
    void SetHealth(float v) { _health = v; }
    void SetIsEndGame() override { _isEndGame = true; }
    bool GetIsEndGame() const { return _isEndGame; }
    OpenBarrackPanel* GetOpenBarrackPanel() const;
    UpgradeBarrackPanel* GetUpgradeBarrackPanel() const;
    OpenBuildingPanel* OpenPanel() const override;
    UpgradeBuildingPanel* UpgradePanel() const override;
    float GetHealthPrecent() const { return _healthPrecent; }
    float GetGemPrecent() const { return _gemPrecent; }
    const std::string& GetUnitPrefab() const { return _unitPrefab; }
    // How many warriors this barrack has created since the level loaded.
    int GetSummonedCount() const { return _summonedCount; }

    // Creates the warrior; the spawn clip's own event calls it.
    Character* CreatedUnit();
    bool CheckSuperUnit();
    void DoWork() override { CreatedUnit(); }

    void Serialize(engine::Archive& a) override;

    void GrowStats() override;

  protected:
    // The level's panels, where the level data names none.
    void Awake() override;

  private:
    std::string _unitPrefab;
    engine::Handle<engine::GameObject> _parent;
    engine::Handle<OpenBarrackPanel> _openBarrackPanel;
    engine::Handle<UpgradeBarrackPanel> _upgradeBarrackPanel;
    float _health = 0;
    float _healthPrecent = 10;
    float _gemPrecent = 30;
    bool _isEndGame = false;
    int _summonedCount = 0;
};

}  // namespace game

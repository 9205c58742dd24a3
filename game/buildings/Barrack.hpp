#pragma once

#include <string>

#include "buildings/Building.hpp"

namespace game {

class Character;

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
    engine::GameObject* GetOpenBarrackPanel() const { return OpenPanel(); }
    engine::GameObject* GetUpgradeBarrackPanel() const { return UpgradePanel(); }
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

  protected:
    void GrowOneLevel() override;

  private:
    std::string _unitPrefab;
    engine::Handle<engine::GameObject> _parent;
    float _health = 0;
    float _healthPrecent = 10;
    float _gemPrecent = 30;
    bool _isEndGame = false;
    int _summonedCount = 0;
};

}  // namespace game

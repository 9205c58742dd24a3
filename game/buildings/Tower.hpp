#pragma once

#include <string>

#include "buildings/Building.hpp"

namespace game {

class Enemie;
class OpenTowerPanel;
class UpgradeTowerPanel;

// A tower site: once open it shoots the nearest enemy every cycle (its attack loop is the site's
// work loop, which ends with the battle) and pays gold for every hit.
class Tower : public Building {
  public:
    RR_COMPONENT(Tower)
    Tower();

    UpgradeTowerPanel* GetUpgradeTowerPanel() const;
    OpenTowerPanel* GetOpenTowerPanel() const;
    OpenBuildingPanel* OpenPanel() const override;
    UpgradeBuildingPanel* UpgradePanel() const override;
    Enemie* GetTarget() const { return _target.Get(); }
    bool GetIsCrit() const { return _isCrit; }
    int GetShotCount() const { return _shotCount; }

    // The nearest targetable enemy of the battle manager's list, or none.
    Enemie* FindTarget();
    bool CheckCritDamage();
    // Fires at the current target; nothing without one, or once the battle has ended.
    void CreateProjectile();
    void AddReward();
    void DoWork() override { CreateProjectile(); }

    void Serialize(engine::Archive& a) override;

  protected:
    // The level's panels, where the level data names none.
    void Awake() override;
    void Update() override;
    bool WorkEnded() const override;

  private:
    std::string _projectile;
    engine::Handle<engine::GameObject> _spawnPoint;
    engine::Handle<UpgradeTowerPanel> _upgradeTowerPanel;
    engine::Handle<OpenTowerPanel> _openTowerPanel;
    bool _isCrit = false;
    engine::Handle<Enemie> _target;
    int _shotCount = 0;
};

}  // namespace game

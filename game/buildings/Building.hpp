#pragma once

#include <string>
#include <vector>

#include "engine/Engine.hpp"

namespace game {

class Commander;
class DelayPanel;
class BattleManager;

// A building site of the level: closed, ordered (the commander is on his way), building, open.
class Building : public engine::Component {
  public:
    // Raised each time the building becomes open: after construction, and at load when restored.
    engine::Event<> BuildUp;

    static constexpr float kBuildTime = 1.5f;
    // The shortest work cycle; bonuses are sums and may pass 100 %.
    static constexpr float kMinCycle = 0.25f;

    bool GetIsBuilding() const { return _isBuilding; }
    bool GetIsOpen() const { return _isOpen; }
    const std::vector<int>& GetMaxLevels() const { return _maxLevels; }
    int Lvl() const { return _lvl; }
    void SetLvl(int value) { _lvl = value; }
    int CurrentStage() const { return _currentStage; }
    void SetCurrentStage(int value) { _currentStage = value; }
    bool IsMaxLvl() const { return _isMaxLvl; }
    void SetIsMaxLvl(bool value) { _isMaxLvl = value; }
    float Delay() const { return _delay; }
    void SetDelay(float value) { _delay = value; }
    virtual int GetPriceOpen() const = 0;
    virtual int GetPriceUpgrade() const = 0;
    virtual int GetId() const = 0;

    // Orders construction: the commander walks to `_commnaderPoint`, then it builds.
    virtual void Build();
    // Stored open, the order cleared, BuildUp raised, then the building's own work starts.
    void Open();
    void Save();
    void RemoveSave();
    // The player tapped the building on the battlefield.
    virtual void OnTap() {}
    void PlayEffect();
    // The cell's marker rule: a closed idle site that gold can build, or an open building below
    // its maximum level that gold can upgrade.
    bool HasAffordablePurchase(int64_t gold) const;

    // The work cycle: `_delay` shortened by the spawn-time bonus, never below kMinCycle.
    float CycleTime() const;
    Commander* GetCommander() const;
    BattleManager* GetBattleManager() const;
    engine::GameObject* GetCommnaderPoint() const { return _commnaderPoint.Get(); }
    // The world point under which a tap reaches this building, and how far it reaches.
    float TapRadius() const { return _tapRadius; }

    // The key prefix of the saved state: "barrack_{id}" or "tower_{id}".
    std::string SaveKey(const char* suffix) const;

    void Serialize(engine::Archive& a) override;

  protected:
    virtual const char* KindKey() const = 0;
    engine::Routine BuildRoutine();
    virtual void PlayBuildUp() {}
    // Summoning or shooting, once open.
    virtual void StartWork() {}
    // Shown while the commander walks to the site.
    virtual engine::GameObject* OrderMarker() const = 0;
    // A purchase waiting for the commander is kept across restarts: the gold is already paid.
    void StoreOrder();
    void ClearOrder();
    // At load: queues the commander again for an order that was paid but not built.
    void RestoreOrder();
    void QueueCommander(int order);
    void StartBuildRoutine();

    float _delay = 4;
    engine::Handle<Commander> _commander;
    engine::Handle<engine::GameObject> _commnaderPoint;
    engine::Handle<DelayPanel> _delayPanel;
    engine::Handle<engine::GameObject> _buildFx;
    engine::Handle<BattleManager> _battleManager;
    std::vector<int> _maxLevels;
    bool _isBuilding = false;
    bool _isOpen = false;
    int _lvl = 0;
    int _currentStage = 0;
    bool _isMaxLvl = false;
    float _tapRadius = 1.2f;
};

}  // namespace game

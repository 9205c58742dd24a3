#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/BattleSite.hpp"
#include "engine/Engine.hpp"

namespace game {

class BattleManager;
class BuildingAnimator;
class Commander;
class DelayPanel;
class GoldCurrency;
class OpenBuildingPanel;
class UpgradeBuildingPanel;

// A building site of the level: closed, ordered (the commander is on his way), building, open.
// The whole life of a site lives here; a kind of site adds its work and its own fields.
class Building : public BattleSite {
  public:
    // The names a kind of site gives its own fields in the level data, and its save key.
    struct SiteNames {
        const char* kind;  // "barrack": "barrack_{id}_open"
        const char* orderMarker;
        const char* pointOpen;
        const char* pointUpgrade;
    };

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
    int GetId() const { return _id; }
    int GetPriceOpen() const { return _priceOpen; }
    int GetPriceUpgrade() const { return _priceUpgrade; }
    int PriceUpgrade() const { return _priceUpgrade; }
    void SetPriceUpgrade(int v) { _priceUpgrade = v; }
    float Damage() const { return _damage; }
    void SetDamage(float v) { _damage = v; }
    int Reward() const { return _reward; }
    void SetReward(int v) { _reward = v; }
    bool IsOpenPanel() const { return _isOpenPanel; }
    void SetIsOpenPanel(bool v) { _isOpenPanel = v; }
    float GetDamagePrecent() const { return _damagePrecent; }
    float GetRewardPrecent() const { return _rewardPrecent; }
    float GetUpgradePrecent() const { return _upgradePrecent; }
    static float GetPrecent(float value, float precent) { return value * precent / 100; }

    // A closed idle site that `gold` can build.
    bool CanBuy(int64_t gold) const;
    // A purchase: the coin sound, the payment from `wallet`, then the order. Refused (false,
    // nothing paid) when the gold falls short or the site is open or already ordered.
    bool Buy(GoldCurrency& wallet);
    // Orders construction: the commander walks to `_commnaderPoint`, then it builds.
    virtual void Build();
    // Stored open, the order cleared, BuildUp raised, then the building's own work starts.
    void Open();
    void Save();
    void RemoveSave();
    // Replays one level of growth per stored level on the level-data stats.
    void Load();
    // The player tapped the building on the battlefield: an open building shows its upgrade
    // panel and is punched, a closed one its purchase panel (which ignores an ordered site); the
    // tap sound and the open-panel mark in every case.
    virtual void OnTap();
    // The panels of this kind of site; null where the level has none (a site built by hand).
    virtual OpenBuildingPanel* OpenPanel() const = 0;
    virtual UpgradeBuildingPanel* UpgradePanel() const = 0;
    // Where the purchase and the upgrade panel point to: the markers, else the site itself.
    engine::Vec3 PointOpen() const;
    engine::Vec3 PointUpgrade() const;
    // One level of growth on the stats, as one upgrade purchase and the restore apply it.
    virtual void GrowStats();
    // One level of growth on the upgrade price.
    void GrowPrice();
    void PlayEffect();
    // What one work cycle produces (a warrior, a shot); the art's clip event calls it.
    virtual void DoWork() = 0;
    // The cell's marker rule: a closed idle site that gold can build, or an open building below
    // its maximum level that gold can upgrade.
    bool HasAffordablePurchase(int64_t gold) const;

    // The work cycle: `_delay` shortened by the spawn-time bonus, never below kMinCycle.
    float CycleTime() const;
    // Both are set at load (from the level data, or by hand where a test builds a site) and may be
    // null: without a commander an order builds at once.
    Commander* GetCommander() const;
    BattleManager* GetBattleManager() const;
    void SetCommander(Commander* commander);
    engine::GameObject* GetCommnaderPoint() const { return _commnaderPoint.Get(); }
    // The world point under which a tap reaches this building, and how far it reaches.
    float TapRadius() const { return _tapRadius; }

    // The key of the saved state: "barrack_{id}_{suffix}" or "tower_{id}_{suffix}".
    std::string SaveKey(const char* suffix) const;

    void Serialize(engine::Archive& a) override;

  protected:
    explicit Building(const SiteNames& names) : _names(names) {}
    // In a level, the commander and the battle manager are the level's; a site built by hand
    // keeps the handles it was given.
    void Awake() override;
    // Restores the stored state once the scene has started, when the wallet, the bonuses and the
    // delay panel are awake: open at its level, and working, or still owed to the commander.
    void Start() override;
    // The animator shows the stage the level has reached.
    void ShowStage();
    // The work loop ends for good once this holds.
    virtual bool WorkEnded() const { return false; }
    // The loaded template of a kind's work: it must exist in the content folder.
    void RequireTemplate(engine::Archive& a, const char* field, std::string& path);
    BuildingAnimator* Animator() const { return _animator.Get(); }

    // One level of growth: v + ⌈v × p / 100⌉, in single precision.
    static float Grow(float v, float precent);
    static int Grow(int v, float precent);

    float _damage = 0;
    int _reward = 0;
    engine::Handle<engine::GameObject> _commnaderPoint;

  private:
    engine::Routine BuildRoutine();
    // Summoning or shooting, every cycle, until WorkEnded.
    engine::Routine WorkLoop();
    void StartWork();
    // A purchase waiting for the commander is kept across restarts: the gold is already paid.
    void StoreOrder();
    void ClearOrder();
    // At load: queues the commander again for an order that was paid but not built.
    void RestoreOrder();
    void QueueCommander(int order);
    void StartBuildRoutine();

    const SiteNames& _names;
    float _delay = 4;
    std::vector<int> _maxLevels;
    int _id = 0;
    int _priceOpen = 0;
    int _priceUpgrade = 0;
    float _damagePrecent = 10;
    float _rewardPrecent = 8;
    float _upgradePrecent = 17;
    engine::Handle<Commander> _commander;
    engine::Handle<DelayPanel> _delayPanel;
    engine::Handle<engine::GameObject> _buildFx;
    engine::Handle<BattleManager> _battleManager;
    engine::Handle<BuildingAnimator> _animator;
    engine::Handle<engine::GameObject> _orderMarker;
    engine::Handle<engine::GameObject> _pointOpen;
    engine::Handle<engine::GameObject> _pointUpgrade;
    engine::Handle<engine::GameObject> _visual;
    bool _isOpenPanel = false;
    bool _isBuilding = false;
    bool _isOpen = false;
    int _lvl = 0;
    int _currentStage = 0;
    bool _isMaxLvl = false;
    float _tapRadius = 1.2f;
    bool _working = false;
};

}  // namespace game

#pragma once

#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "equipment/Equipment.hpp"

namespace game {

class EquipmentPanel;

// The eight army-wide percentages (percent points) from worn equipment; all 0 until the
// equipment screen has computed them.
class AbilitieManager : public engine::Component {
  public:
    RR_COMPONENT(AbilitieManager)
    static AbilitieManager* Get();
    // value × precent / 100.
    static float GetPrecent(float value, float precent) { return value * precent / 100; }

    float GetGlobalRewardPrecent() const { return _globalRewardPrecent; }
    float GetCritChancePrecent() const { return _critChancePrecent; }
    float GetCritDamagePrecent() const { return _critDamagePrecent; }
    float GetDamagePrecent() const { return _damagePrecent; }
    float GetHealthPrecent() const { return _healthPrecent; }
    float GetSpeedPrecent() const { return _speedPrecent; }
    float GetSuperUnitPrecent() const { return _superUnitPrecent; }
    float GetTimeSpawnPrecent() const { return _timeSpawnPrecent; }

    // The seven bonus kinds become the sums over the list; a kind without entries becomes 0 and
    // an unknown kind adds to nothing. The global reward is left alone.
    void AddAbilities(const std::vector<Abilities>& abilities);
    // From the equipment screen; also stored under "abilitie_global_reward".
    void UpdateGlobalReward(float precent);
    // The equipment screen's GlobalRewardUpdated; subscribed until this manager is destroyed.
    void ListenTo(engine::Event<float>& globalRewardUpdated);
    // Listens to that screen's totals; again for the same screen does nothing.
    void Listen(EquipmentPanel& panel);

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    float _globalRewardPrecent = 0;
    float _critChancePrecent = 0;
    float _critDamagePrecent = 0;
    float _damagePrecent = 0;
    float _healthPrecent = 0;
    float _speedPrecent = 0;
    float _superUnitPrecent = 0;
    float _timeSpawnPrecent = 0;
    engine::Handle<EquipmentPanel> _equipmentPanel;
    engine::Handle<EquipmentPanel> _listening;
    engine::Subscription _globalRewardUpdated;
};

}  // namespace game

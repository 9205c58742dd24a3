/*
 * Holds the army-wide bonus percentages and keeps the global reward in the saves. The global
 * reward arrives through the panel's event, which Start or Listen subscribes to, while
 * AddAbilities sets the other kinds from a list. Awake takes the shared slot behind Get only if it
 * is empty, so a second manager does not replace the first.
 */
#include "equipment/AbilitieManager.hpp"

#include "equipment/EquipmentPanel.hpp"
#include "foundation/Saves.hpp"

namespace game {

AbilitieManager* AbilitieManager::Get() {
    return engine::Engine::Current().InstanceSlot<AbilitieManager>().Get();
}

void AbilitieManager::Awake() {
    engine::TakeSlotIfEmpty(this);
}

void AbilitieManager::Start() {
    // A panel set on this component wins over the shared one; with neither, nothing is subscribed
    // here and Listen can still do it later.
    EquipmentPanel* panel = _equipmentPanel ? _equipmentPanel.Get() : EquipmentPanel::Get();
    if (panel) Listen(*panel);
}

void AbilitieManager::Listen(EquipmentPanel& panel) {
    if (_listening.Get() == &panel) return;
    _listening = engine::Handle<EquipmentPanel>(&panel);
    ListenTo(panel.GlobalRewardUpdated);
}

void AbilitieManager::Serialize(engine::Archive& a) {
    a("_equipmentPanel", _equipmentPanel);
    a("_globalRewardPrecent", _globalRewardPrecent);
    a("_critChancePrecent", _critChancePrecent);
    a("_critDamagePrecent", _critDamagePrecent);
    a("_damagePrecent", _damagePrecent);
    a("_healthPrecent", _healthPrecent);
    a("_speedPrecent", _speedPrecent);
    a("_superUnitPrecent", _superUnitPrecent);
    a("_timeSpawnPrecent", _timeSpawnPrecent);
}

void AbilitieManager::AddAbilities(const std::vector<Abilities>& abilities) {
    float sums[7] = {};
    for (const Abilities& a : abilities) {
        const int id = a.AbilitiesData.Id;
        // The id is the index into sums: two entries of id 2 with 5 and 3 give a damage bonus of
        // 8, while an id of 7 is skipped.
        if (id >= 0 && id < 7) sums[id] += a.Precent;
    }
    _critChancePrecent = sums[0];
    _critDamagePrecent = sums[1];
    _damagePrecent = sums[2];
    _healthPrecent = sums[3];
    _speedPrecent = sums[4];
    _superUnitPrecent = sums[5];
    _timeSpawnPrecent = sums[6];
}

void AbilitieManager::UpdateGlobalReward(float precent) {
    _globalRewardPrecent = precent;
    // Only a change is written: a level without equipment leaves the store as it was.
    Saves& saves = Saves::Get();
    if (saves.GetFloat("abilitie_global_reward") != precent)
        saves.AddFloat("abilitie_global_reward", precent);
}

void AbilitieManager::ListenTo(engine::Event<float>& globalRewardUpdated) {
    // The callback captures this, so the subscription is held in a member and lives no longer than
    // the manager.
    _globalRewardUpdated =
        globalRewardUpdated.Subscribe([this](float precent) { UpdateGlobalReward(precent); });
}

}  // namespace game

#include "buildings/Building.hpp"
#include "foundation/ContentRanges.hpp"

#include <algorithm>
#include <cmath>

#include "buildings/DelayPanel.hpp"
#include "commander/Commander.hpp"
#include "engine/Particles.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/BattleManager.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {
constexpr const char* kOrderSerialKey = "build_order_serial";
}

void Building::Serialize(engine::Archive& a) {
    a("_delay", _delay, ranges::kDelay);
    a("_commander", _commander);
    a("_commnaderPoint", _commnaderPoint);
    a("_delayPanel", _delayPanel);
    a("_buildFx", _buildFx);
    a("_battleManager", _battleManager);
    a.Required("_maxLevels", _maxLevels);
    if (a.Loading()) {
        if (_maxLevels.empty()) a.Fail("_maxLevels", "needs at least one level");
        for (size_t i = 1; i < _maxLevels.size(); ++i)
            if (_maxLevels[i] <= _maxLevels[i - 1]) a.Fail("_maxLevels", "must rise");
        if (!std::isfinite(_delay) || _delay <= 0) a.Fail("_delay", "must be above 0");
    }
    a("_isBuilding", _isBuilding);
    a("_isOpen", _isOpen);
    a("_lvl", _lvl);
    a("_currentStage", _currentStage);
    a("_isMaxLvl", _isMaxLvl);
    a("_tapRadius", _tapRadius, ranges::kReach);
}

std::string Building::SaveKey(const char* suffix) const {
    return std::string(KindKey()) + "_" + std::to_string(GetId()) + "_" + suffix;
}

float Building::CycleTime() const {
    const AbilitieManager* abilities = AbilitieManager::Get();
    const float bonus = abilities ? abilities->GetTimeSpawnPrecent() : 0.0f;
    const float t = _delay * (1 - bonus / 100);
    return std::isfinite(t) ? std::max(t, kMinCycle) : kMinCycle;
}

Commander* Building::GetCommander() const {
    if (_commander) return _commander.Get();
    return engine().FindObjectOfType<Commander>();
}

BattleManager* Building::GetBattleManager() const {
    if (_battleManager) return _battleManager.Get();
    return BattleManager::Get();
}

void Building::Build() {
    if (_isBuilding || _isOpen) return;
    _isBuilding = true;
    if (auto* marker = OrderMarker()) marker->SetActive(true);
    StoreOrder();
    QueueCommander(0);
}

void Building::QueueCommander(int order) {
    engine::Handle<Building> self(this);
    auto arrived = [self] {
        Building* b = self.Get();
        if (!b) return;
        if (auto* marker = b->OrderMarker()) marker->SetActive(false);
        b->StartBuildRoutine();
    };
    Commander* commander = GetCommander();
    if (!commander || !_commnaderPoint) {
        engine::Debug::LogWarning(gameObject().name() +
                                  ": no commander to build it; building at once");
        arrived();
        return;
    }
    if (order > 0)
        commander->SetRestoredTarget(order, _commnaderPoint.Get(), kBuildTime, arrived);
    else
        commander->SetTarget(_commnaderPoint.Get(), kBuildTime, arrived);
}

void Building::StartBuildRoutine() {
    if (_isOpen) return;
    StartCoroutine(BuildRoutine());
}

engine::Routine Building::BuildRoutine() {
    if (auto* audio = AudioManager::Get()) audio->PlayBuildStart();
    if (_delayPanel) _delayPanel->Activate(kBuildTime);
    PlayBuildUp();
    co_await engine::WaitForSeconds(kBuildTime);
    Open();
}

void Building::Open() {
    if (_isOpen) return;
    _isOpen = true;
    {
        Saves& saves = Saves::Get();
        auto batch = saves.Batch();
        saves.AddBool(SaveKey("open"), true);
        ClearOrder();
    }
    BuildUp.Raise();
    StartWork();
}

void Building::Save() {
    Saves::Get().AddInt(SaveKey("level"), _lvl);
}

void Building::RemoveSave() {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    saves.AddBool(SaveKey("open"), false);
    saves.AddInt(SaveKey("level"), 0);
    saves.AddInt(SaveKey("order"), 0);
}

void Building::PlayEffect() {
    if (auto* audio = AudioManager::Get()) audio->PlayBuildBarrack();
    if (_buildFx)
        if (auto* fx = _buildFx->GetComponent<engine::ParticleSystem>()) fx->Play();
}

bool Building::HasAffordablePurchase(int64_t gold) const {
    if (!_isOpen) return !_isBuilding && gold >= GetPriceOpen();
    return !_isMaxLvl && gold >= GetPriceUpgrade();
}

void Building::StoreOrder() {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    const int serial = saves.GetInt(kOrderSerialKey) + 1;
    saves.AddInt(kOrderSerialKey, serial);
    saves.AddInt(SaveKey("order"), serial);
}

void Building::ClearOrder() {
    Saves& saves = Saves::Get();
    if (saves.GetInt(SaveKey("order")) != 0) saves.AddInt(SaveKey("order"), 0);
}

void Building::RestoreOrder() {
    const int order = Saves::Get().GetInt(SaveKey("order"));
    if (order <= 0) return;
    if (_isOpen) {
        ClearOrder();
        return;
    }
    _isBuilding = true;
    if (auto* marker = OrderMarker()) marker->SetActive(true);
    QueueCommander(order);
}

}  // namespace game

/*
 * Runs a building site from purchase to endless work, and keeps its progress in the saves. Buy
 * pays and calls Build, which stores the order and sends the commander; his arrival starts
 * BuildRoutine, and after the build time Open stores the result and starts WorkLoop. Start
 * re-enters this path from the saves, either at the open state with its levels replayed or at the
 * waiting order. The flags _isBuilding, _isOpen and _working keep the steps from running twice.
 */
#include "buildings/Building.hpp"
#include "foundation/ContentRanges.hpp"

#include <algorithm>
#include <cmath>

#include "battle/BattleManager.hpp"
#include "buildings/BuildingAnimator.hpp"
#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"
#include "commander/Commander.hpp"
#include "engine/Engine.hpp"
#include "engine/Particles.hpp"
#include "engine/Tween.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/DelayPanel.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/Saves.hpp"
#include "foundation/UIManager.hpp"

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
    a.Required("_id", _id);
    a.Required("_priceOpen", _priceOpen, ranges::kPrice);
    a.Required("_priceUpgrade", _priceUpgrade, ranges::kPrice);
    a.Required("_damage", _damage, ranges::kDamage);
    a.Required("_reward", _reward, ranges::kReward);
    if (a.Loading()) {
        if (_maxLevels.empty()) a.Fail("_maxLevels", "needs at least one level");
        // The levels are the thresholds of the stages and the last one is the maximum, so {5, 10,
        // 15} passes and {5, 5, 15} fails.
        for (size_t i = 1; i < _maxLevels.size(); ++i)
            if (_maxLevels[i] <= _maxLevels[i - 1]) a.Fail("_maxLevels", "must rise");
        // The finite test is needed as well: NaN compares false with 0 and would slip past the
        // second check.
        if (!std::isfinite(_delay) || _delay <= 0) a.Fail("_delay", "must be above 0");
        if (_id < 0) a.Fail("_id", "must not be negative");
        if (_priceOpen < 0) a.Fail("_priceOpen", "must not be negative");
        if (_priceUpgrade < 0) a.Fail("_priceUpgrade", "must not be negative");
    }
    a("_animator", _animator);
    // These three field names depend on the kind of site and come from its SiteNames.
    a(_names.orderMarker, _orderMarker);
    a(_names.pointOpen, _pointOpen);
    a(_names.pointUpgrade, _pointUpgrade);
    a("_visual", _visual);
    a("_damagePrecent", _damagePrecent);
    a("_rewardPrecent", _rewardPrecent);
    a("_upgradePrecent", _upgradePrecent);
    a("_isOpenPanel", _isOpenPanel);
    a("_tapRadius", _tapRadius, ranges::kReach);
    // The store restores these when the scene starts.
    a.State("_isBuilding", _isBuilding);
    a.State("_isOpen", _isOpen);
    a.State("_lvl", _lvl);
    a.State("_currentStage", _currentStage);
    a.State("_isMaxLvl", _isMaxLvl);
}

void Building::RequireTemplate(engine::Archive& a, const char* field, std::string& path) {
    a.Template(field, path, true);
    // Checked at load, so a wrong path shows up there and not at the first work cycle.
    if (a.Loading() && !engine().resources.Exists(path))
        a.Fail(field, "no template \"" + path + "\" in the content folder");
}

std::string Building::SaveKey(const char* suffix) const {
    return std::string(_names.kind) + "_" + std::to_string(_id) + "_" + suffix;
}

// Rounding up makes a positive value with a positive percentage rise by at least 1. A price of 50
// at 17 % adds 8.5, rounded to 9, giving 59; the next level adds 10.03, rounded to 11, giving 70.
float Building::Grow(float v, float precent) {
    return v + std::ceil(v * precent / 100);
}

int Building::Grow(int v, float precent) {
    return v + int(std::ceil(float(v) * precent / 100));
}

void Building::Awake() {
    if (LevelContext* level = LevelContext::Of(*this)) {
        _commander = &level->Piece<Commander>();
        _battleManager = &level->Piece<BattleManager>();
    }
}

void Building::Start() {
    Saves& saves = Saves::Get();
    _isOpen = saves.GetBool(SaveKey("open"));
    _lvl = saves.GetInt(SaveKey("level"));
    // The maximum mark is not stored; it is derived from the level again at each start.
    if (!_maxLevels.empty() && _lvl >= _maxLevels.back()) _isMaxLvl = true;
    if (!_isOpen) {
        RestoreOrder();
        return;
    }
    BuildUp.Raise();
    if (_animator) _animator->PlayOpen();
    Load();
    ShowStage();
    StartWork();
}

// Growth compounds on the current stats, so this must run once, on fresh level data. Calling
// GrowStats, which is virtual, includes what the kind of site adds.
void Building::Load() {
    for (int k = 1; k <= _lvl; ++k) {
        GrowStats();
        GrowPrice();
    }
}

void Building::GrowStats() {
    _damage = Grow(_damage, _damagePrecent);
    _reward = Grow(_reward, _rewardPrecent);
}

void Building::GrowPrice() {
    _priceUpgrade = Grow(_priceUpgrade, _upgradePrecent);
}

float Building::CycleTime() const {
    const AbilitieManager* abilities = AbilitieManager::Get();
    const float bonus = abilities ? abilities->GetTimeSpawnPrecent() : 0.0f;
    const float t = _delay * (1 - bonus / 100);
    // With a delay of 4, a bonus of 25 gives 3 and a bonus of 100 gives 0, which is lifted to
    // 0.25. The finite test comes first because std::max would pass a NaN through.
    return std::isfinite(t) ? std::max(t, kMinCycle) : kMinCycle;
}

Commander* Building::GetCommander() const {
    return _commander.Get();
}

void Building::SetCommander(Commander* commander) {
    _commander = commander;
}

BattleManager* Building::GetBattleManager() const {
    return _battleManager.Get();
}

bool Building::CanBuy(int64_t gold) const {
    return !_isOpen && !_isBuilding && gold >= _priceOpen;
}

bool Building::Buy(GoldCurrency& wallet) {
    // CanBuy tests the same flags as Build, so gold is not taken for an order that Build would
    // then refuse.
    if (!CanBuy(wallet.Value())) return false;
    if (auto* audio = AudioManager::Get()) audio->PlayGetCoint();
    wallet.Decrement(_priceOpen);
    Build();
    return true;
}

void Building::Build() {
    if (_isBuilding || _isOpen) return;
    _isBuilding = true;
    if (_orderMarker) _orderMarker->SetActive(true);
    // Stored before the commander is called: without a commander the arrival runs inside
    // QueueCommander, and the order must already be there.
    StoreOrder();
    QueueCommander(0);
}

void Building::QueueCommander(int order) {
    // The walk can outlast the building, so the callback holds a handle and checks it, rather than
    // capturing a bare pointer.
    engine::Handle<Building> self(this);
    auto arrived = [self] {
        Building* b = self.Get();
        if (!b) return;
        if (b->_orderMarker) b->_orderMarker->SetActive(false);
        b->StartBuildRoutine();
    };
    Commander* commander = _commander.Get();
    if (!commander || !_commnaderPoint) {
        engine::Debug::LogWarning(gameObject().name() +
                                  ": no commander to build it; building at once");
        arrived();
        return;
    }
    // A serial above 0 marks an order from the saves and is passed on with it; a new purchase
    // comes with 0.
    if (order > 0)
        commander->SetRestoredTarget(order, _commnaderPoint.Get(), kBuildTime, arrived);
    else
        commander->SetTarget(_commnaderPoint.Get(), kBuildTime, arrived);
}

void Building::StartBuildRoutine() {
    // A site that has opened in the meantime must not build again.
    if (_isOpen) return;
    StartCoroutine(BuildRoutine());
}

engine::Routine Building::BuildRoutine() {
    if (auto* audio = AudioManager::Get()) audio->PlayBuildStart();
    if (_delayPanel) _delayPanel->Activate(kBuildTime);
    if (_animator) _animator->PlayBuildUp();
    co_await engine::WaitForSeconds(kBuildTime);
    Open();
}

void Building::Open() {
    if (_isOpen) return;
    _isOpen = true;
    {
        Saves& saves = Saves::Get();
        // The open flag and the cleared order belong together: a site stored as open should not
        // still owe a commander. The inner scope closes the batch before the BuildUp listeners
        // run.
        auto batch = saves.Batch();
        saves.AddBool(SaveKey("open"), true);
        ClearOrder();
    }
    BuildUp.Raise();
    StartWork();
}

void Building::StartWork() {
    if (_working) return;
    // An id of 0 means no coroutine was started, so _working stays false and a later call can try
    // again.
    _working = StartCoroutine(WorkLoop()).id != 0;
}

// Bonuses are read afresh on each pass, so a change takes effect from the next cycle. With a cycle
// of 4 and a lead of 0.5, the clip is triggered at 3.5 and its event falls at 4, when the delay
// panel runs out.
engine::Routine Building::WorkLoop() {
    while (!WorkEnded()) {
        const float t = CycleTime();
        if (_delayPanel) _delayPanel->Activate(t);
        // The work comes with the clip's own event, this long after the trigger; without art
        // nothing would signal the moment, so the cycle does the work itself.
        const float lead = _animator ? _animator->WorkLead() : 0.0f;
        co_await engine::WaitForSeconds(t - lead);
        // The end may have come during the wait, so it is tested again before the clip starts.
        if (WorkEnded()) break;
        if (_animator) _animator->PlayWork();
        co_await engine::WaitForSeconds(lead);
        if (!_animator) DoWork();
    }
    if (_delayPanel) _delayPanel->Disable();
    _working = false;
}

// Writes the level as it stands, so the caller has to raise it first.
void Building::Save() {
    Saves::Get().AddInt(SaveKey("level"), _lvl);
    ShowStage();
}

void Building::ShowStage() {
    if (!_animator) return;
    int stage = 0;
    // The last entry is the maximum level and opens no stage. With {5, 10, 15}, level 4 shows
    // stage 0, level 7 stage 1, and level 10 or above stage 2.
    for (size_t i = 0; i + 1 < _maxLevels.size(); ++i)
        if (_lvl >= _maxLevels[i]) stage = int(i) + 1;
    _animator->ShowStage(stage);
}

// Resets the stored values alone; the running building keeps its fields, and the shared order
// serial goes on counting.
void Building::RemoveSave() {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    saves.AddBool(SaveKey("open"), false);
    saves.AddInt(SaveKey("level"), 0);
    saves.AddInt(SaveKey("order"), 0);
}

void Building::OnTap() {
    if (_isOpen) {
        if (UpgradeBuildingPanel* panel = UpgradePanel()) panel->Open(*this, PointUpgrade());
        if (_visual) {
            // Ends a punch still in progress, so quick taps do not pile up on the scale.
            engine().Module<engine::TweenModule>().KillTweensOf(*_visual);
            engine::TweenPunchScale(*_visual, {0.03f, 0.03f, 0.03f}, 0.15f, 10, 1);
        }
    } else if (OpenBuildingPanel* panel = OpenPanel()) {
        panel->Open(*this, PointOpen());
    }
    if (auto* audio = AudioManager::Get()) audio->PlayOpenBarrack();
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(true);
}

engine::Vec3 Building::PointOpen() const {
    return _pointOpen ? _pointOpen->transform.Position() : transform().Position();
}

engine::Vec3 Building::PointUpgrade() const {
    return _pointUpgrade ? _pointUpgrade->transform.Position() : transform().Position();
}

void Building::PlayEffect() {
    if (auto* audio = AudioManager::Get()) audio->PlayBuildBarrack();
    if (_buildFx)
        if (auto* fx = _buildFx->GetComponent<engine::ParticleSystem>()) fx->Play();
}

// A closed site is measured against the opening price, an open one against the upgrade price,
// which no longer counts at the maximum level.
bool Building::HasAffordablePurchase(int64_t gold) const {
    if (!_isOpen) return CanBuy(gold);
    return !_isMaxLvl && gold >= _priceUpgrade;
}

void Building::StoreOrder() {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    // One counter serves all sites, so a larger serial means a later purchase. Counting starts at
    // 1, which leaves 0 free to mean no order.
    const int serial = saves.GetInt(kOrderSerialKey) + 1;
    saves.AddInt(kOrderSerialKey, serial);
    saves.AddInt(SaveKey("order"), serial);
}

void Building::ClearOrder() {
    Saves& saves = Saves::Get();
    // Skips the write when no order is stored.
    if (saves.GetInt(SaveKey("order")) != 0) saves.AddInt(SaveKey("order"), 0);
}

void Building::RestoreOrder() {
    const int order = Saves::Get().GetInt(SaveKey("order"));
    if (order <= 0) return;
    if (_isOpen) {
        ClearOrder();
        return;
    }
    // The gold was paid earlier, so the site goes straight to the ordered state without Buy; the
    // flag also makes CanBuy refuse a second payment.
    _isBuilding = true;
    if (_orderMarker) _orderMarker->SetActive(true);
    QueueCommander(order);
}

}  // namespace game

#include "buildings/Barrack.hpp"
#include "foundation/ContentRanges.hpp"

#include <cmath>

#include "battle/Character.hpp"
#include "buildings/BarrackAnimator.hpp"
#include "buildings/DelayPanel.hpp"
#include "engine/Prefab.hpp"
#include "engine/Tween.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/BattleManager.hpp"
#include "foundation/Saves.hpp"
#include "foundation/UIManager.hpp"

namespace game {

namespace {
// The spawn animation creates the warrior this long after its trigger.
constexpr float kSpawnLead = 0.23f;

// One level of growth: v + ⌈v × p / 100⌉, in single precision.
float Grow(float v, float precent) {
    return v + std::ceil(v * precent / 100);
}
int Grow(int v, float precent) {
    return v + int(std::ceil(float(v) * precent / 100));
}
}  // namespace

void Barrack::Serialize(engine::Archive& a) {
    Building::Serialize(a);
    a.Required("_id", _id);
    a.Required("_priceOpen", _priceOpen, ranges::kPrice);
    a.Required("_priceUpgrade", _priceUpgrade, ranges::kPrice);
    a.Template("_unitPrefab", _unitPrefab, true);
    a.Required("_damage", _damage, ranges::kDamage);
    a.Required("_health", _health, ranges::kHealth);
    a.Required("_reward", _reward, ranges::kReward);
    if (a.Loading()) {
        if (_id < 0) a.Fail("_id", "must not be negative");
        if (_priceOpen < 0) a.Fail("_priceOpen", "must not be negative");
        if (_priceUpgrade < 0) a.Fail("_priceUpgrade", "must not be negative");
        if (!engine().resources.Exists(_unitPrefab))
            a.Fail("_unitPrefab", "no template \"" + _unitPrefab + "\" in the content folder");
    }
    a("_openBarrackPanel", _openBarrackPanel);
    a("_upgradeBarrackPanel", _upgradeBarrackPanel);
    a("_parent", _parent);
    a("_animator", _animator);
    a("_icon", _icon);
    a("_pointWindowOpen", _pointWindowOpen);
    a("_pointWindowUpgrade", _pointWindowUpgrade);
    a("_visual", _visual);
    a("_damagePrecent", _damagePrecent);
    a("_healthPrecent", _healthPrecent);
    a("_rewardPrecent", _rewardPrecent);
    a("_upgradePrecent", _upgradePrecent);
    a("_gemPrecent", _gemPrecent);
    a("_isOpenPanel", _isOpenPanel);
    a("_isEndGame", _isEndGame);
    if (!a.Loading()) a("_summonedCount", _summonedCount);
}

void Barrack::Awake() {
    Saves& saves = Saves::Get();
    _isOpen = saves.GetBool(SaveKey("open"));
    _lvl = saves.GetInt(SaveKey("level"));
    if (!_maxLevels.empty() && _lvl >= _maxLevels.back()) _isMaxLvl = true;
    if (_isOpen) {
        BuildUp.Raise();
        if (_animator) _animator->PlayOpen();
        Load();
    }
}

void Barrack::Start() {
    if (_isOpen)
        StartSummoning();
    else
        RestoreOrder();
}

void Barrack::Load() {
    for (int k = 1; k <= _lvl; ++k) {
        _damage = Grow(_damage, _damagePrecent);
        _health = Grow(_health, _healthPrecent);
        _reward = Grow(_reward, _rewardPrecent);
        _priceUpgrade = Grow(_priceUpgrade, _upgradePrecent);
    }
}

void Barrack::PlayBuildUp() {
    if (_animator) _animator->PlayBuildUp();
}

void Barrack::StartSummoning() {
    if (_summoning) return;
    _summoning = StartCoroutine(SummonWarrior()).id != 0;
}

engine::Routine Barrack::SummonWarrior() {
    while (true) {
        const float t = CycleTime();
        if (_delayPanel) _delayPanel->Activate(t);
        co_await engine::WaitForSeconds(t - kSpawnLead);
        if (_animator) _animator->PlaySpawn();
        co_await engine::WaitForSeconds(kSpawnLead);
        // Without spawn art nothing would signal the moment.
        if (!_animator) CreatedUnit();
    }
}

bool Barrack::CheckSuperUnit() {
    const AbilitieManager* abilities = AbilitieManager::Get();
    const float chance = abilities ? abilities->GetSuperUnitPrecent() : 0.0f;
    return engine().random.Range(0.0f, 1.0f) <= chance / 100;
}

Character* Barrack::CreatedUnit() {
    if (_isEndGame) return nullptr;
    const engine::Vec3 at =
        _commnaderPoint ? _commnaderPoint->transform.Position() : transform().Position();
    engine::GameObject* parent = _parent.Get();
    const engine::Vec3 local = parent ? parent->transform.InverseTransformPoint(at) : at;
    engine::GameObject* unit = nullptr;
    try {
        unit = &engine::Prefab::Instantiate(engine(), _unitPrefab, parent, local);
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(gameObject().name() + ": cannot create a warrior: " + e.what());
        return nullptr;
    }
    if (auto* audio = AudioManager::Get()) audio->PlaySpawnUnit();
    Character* character = unit->GetComponent<Character>();
    if (!character) {
        engine::Debug::LogError(gameObject().name() + ": \"" + _unitPrefab + "\" is not a warrior");
        engine().Destroy(unit);
        return nullptr;
    }
    const float s = unit->transform.localScale.x;
    float d = _damage, h = _health;
    if (CheckSuperUnit()) {
        unit->transform.localScale = {s * 1.2f, s * 1.2f, s * 1.2f};
        d *= 2;
        h *= 2;
    }
    const AbilitieManager* abilities = AbilitieManager::Get();
    const float damageBonus = abilities ? abilities->GetDamagePrecent() : 0.0f;
    const float healthBonus = abilities ? abilities->GetHealthPrecent() : 0.0f;
    if (auto* attack = character->GetAttackCharacter()) {
        attack->SetDamage(d + GetPrecent(_damage, damageBonus));
        attack->SetReward(_reward);
    }
    character->SetMaxHealth(h + GetPrecent(_health, healthBonus));
    ++_summonedCount;
    if (BattleManager* manager = GetBattleManager()) manager->AddUnit(character);
    return character;
}

void Barrack::OnTap() {
    if (_isOpen && _visual) {
        engine().GetService<engine::TweenService>().KillTweensOf(*_visual);
        engine::DOPunchScale(*_visual, {0.03f, 0.03f, 0.03f}, 0.15f, 10, 1);
    }
    if (auto* audio = AudioManager::Get()) audio->PlayOpenBarrack();
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(true);
}

}  // namespace game

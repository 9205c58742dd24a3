/*
 * Creates warriors for a barrack and gives them their stats. The base class runs the site's life
 * and work cycle; CreatedUnit is the product of that cycle, reached through DoWork or from an
 * animation event. It instantiates the template, applies the super-unit roll and the ability
 * bonuses, then hands the warrior to the battle manager. Level growth reaches the health through
 * the GrowStats override.
 */
#include "buildings/Barrack.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/BattleManager.hpp"
#include "battle/Character.hpp"
#include "buildings/OpenBarrackPanel.hpp"
#include "buildings/UpgradeBarrackPanel.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/LevelContext.hpp"

namespace game {

namespace {
// Building keeps a reference to these names, not a copy, so they must outlive every barrack; hence
// the namespace scope.
const Building::SiteNames kNames{"barrack", "_icon", "_pointWindowOpen", "_pointWindowUpgrade"};
}  // namespace

Barrack::Barrack() : Building(kNames) {}

void Barrack::Serialize(engine::Archive& a) {
    Building::Serialize(a);
    RequireTemplate(a, "_unitPrefab", _unitPrefab);
    a.Required("_health", _health, ranges::kHealth);
    a("_parent", _parent);
    a("_openBarrackPanel", _openBarrackPanel);
    a("_upgradeBarrackPanel", _upgradeBarrackPanel);
    a("_healthPrecent", _healthPrecent);
    a("_gemPrecent", _gemPrecent);
    a("_isEndGame", _isEndGame);
    a.State("_summonedCount", _summonedCount);
}

void Barrack::Awake() {
    Building::Awake();
    if (LevelContext* level = LevelContext::Of(*this)) {
        // A panel named in the level data wins; the level's shared one just fills the gap.
        if (!_openBarrackPanel) _openBarrackPanel = &level->Piece<OpenBarrackPanel>();
        if (!_upgradeBarrackPanel) _upgradeBarrackPanel = &level->Piece<UpgradeBarrackPanel>();
    }
}

OpenBarrackPanel* Barrack::GetOpenBarrackPanel() const {
    return _openBarrackPanel.Get();
}

UpgradeBarrackPanel* Barrack::GetUpgradeBarrackPanel() const {
    return _upgradeBarrackPanel.Get();
}

OpenBuildingPanel* Barrack::OpenPanel() const {
    return GetOpenBarrackPanel();
}

UpgradeBuildingPanel* Barrack::UpgradePanel() const {
    return GetUpgradeBarrackPanel();
}

// Building::Load calls this once per stored level, so a restored barrack regains its health growth
// along with damage and reward.
void Barrack::GrowStats() {
    Building::GrowStats();
    _health = Grow(_health, _healthPrecent);
}

bool Barrack::CheckSuperUnit() {
    const AbilitieManager* abilities = AbilitieManager::Get();
    const float chance = abilities ? abilities->GetSuperUnitPrecent() : 0.0f;
    // The chance is in percent: 15 becomes 0.15 and is compared with a roll between 0 and 1.
    return engine().random.Range(0.0f, 1.0f) <= chance / 100;
}

Character* Barrack::CreatedUnit() {
    // Clip events can still arrive after the battle has ended, so the check sits here and covers
    // every caller.
    if (_isEndGame) return nullptr;
    const engine::Vec3 at =
        _commnaderPoint ? _commnaderPoint->transform.Position() : transform().Position();
    engine::GameObject* parent = _parent.Get();
    // The spawn point is a world position, but under a parent the new object is placed in the
    // parent's space.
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
        // The object already exists at this point, so it has to be removed before giving up.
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
        // The bonus is taken from the barrack's own damage, not the doubled one: damage 10 with a
        // 20 % bonus gives 12, and a super unit gets 20 + 2 = 22. Health below follows the same
        // rule.
        attack->SetDamage(d + GetPrecent(_damage, damageBonus));
        attack->SetReward(_reward);
    }
    character->SetMaxHealth(h + GetPrecent(_health, healthBonus));
    // Counted after the failure returns above, so a failed creation does not raise the number.
    ++_summonedCount;
    if (BattleManager* manager = GetBattleManager()) manager->AddUnit(character);
    return character;
}

}  // namespace game

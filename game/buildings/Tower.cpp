/*
 * Aims a tower at the nearest enemy on each update and turns its work into projectiles.
 * CreateProjectile uses the target found last, rolls for a critical hit, and gives the shot its
 * damage, aim and a callback that pays the reward when the projectile reports damage. _target and
 * _isCrit are shared between firing and AddReward, which shows the coin number over the current
 * target.
 */
#include "buildings/Tower.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/BattleManager.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/Enemie.hpp"
#include "battle/Projectile.hpp"
#include "buildings/OpenTowerPanel.hpp"
#include "buildings/UpgradeTowerPanel.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/Tween.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"

namespace game {

namespace {
const Building::SiteNames kNames{"tower", "_buildObject", "_pointOpen", "_pointUpgrade"};
}  // namespace

Tower::Tower() : Building(kNames) {}

void Tower::Serialize(engine::Archive& a) {
    Building::Serialize(a);
    RequireTemplate(a, "_projectile", _projectile);
    a("_spawnPoint", _spawnPoint);
    a("_upgradeTowerPanel", _upgradeTowerPanel);
    a("_openTowerPanel", _openTowerPanel);
    a("_isCrit", _isCrit);
    // The archive gets the target's game object through a local handle. Nothing is copied back to
    // _target, which Update searches for afresh.
    engine::Handle<engine::GameObject> target;
    if (auto* t = _target.Get()) target = &t->gameObject();
    a.State("_target", target);
    a.State("_shotCount", _shotCount);
}

void Tower::Awake() {
    Building::Awake();
    if (LevelContext* level = LevelContext::Of(*this)) {
        // Panels named in the level data are kept; only missing ones come from the level.
        if (!_openTowerPanel) _openTowerPanel = &level->Piece<OpenTowerPanel>();
        if (!_upgradeTowerPanel) _upgradeTowerPanel = &level->Piece<UpgradeTowerPanel>();
    }
}

UpgradeTowerPanel* Tower::GetUpgradeTowerPanel() const {
    return _upgradeTowerPanel.Get();
}

OpenTowerPanel* Tower::GetOpenTowerPanel() const {
    return _openTowerPanel.Get();
}

OpenBuildingPanel* Tower::OpenPanel() const {
    return GetOpenTowerPanel();
}

UpgradeBuildingPanel* Tower::UpgradePanel() const {
    return GetUpgradeTowerPanel();
}

void Tower::Update() {
    FindTarget();
}

bool Tower::WorkEnded() const {
    const BattleManager* manager = GetBattleManager();
    // Without a battle manager the work doesn't count as ended.
    return manager && manager->IsEndGame();
}

// The battle manager's search already passes over dead and pooled enemies.
Enemie* Tower::FindTarget() {
    BattleManager* manager = GetBattleManager();
    _target = manager ? manager->NearestEnemy(transform().Position()) : nullptr;
    return _target.Get();
}

bool Tower::CheckCritDamage() {
    const AbilitieManager* abilities = AbilitieManager::Get();
    const float chance = abilities ? abilities->GetCritChancePrecent() : 0.0f;
    // The chance is in percent: 25 becomes 0.25, so about a quarter of the draws from 0 to 1 pass.
    // Without an ability manager the chance is 0.
    return engine().random.Range(0.0f, 1.0f) <= chance / 100;
}

void Tower::CreateProjectile() {
    Enemie* target = _target.Get();
    // The target was chosen in an earlier update and may have stopped being targetable since, so
    // it is checked again before anything is created.
    if (!target || !target->IsTargetable() || WorkEnded()) return;
    if (auto* audio = AudioManager::Get()) audio->PlayRangeAttack();
    const engine::Vec3 at =
        _spawnPoint ? _spawnPoint->transform.Position() : transform().Position();
    engine::GameObject* shot = nullptr;
    try {
        shot = &engine::Prefab::Instantiate(engine(), _projectile, nullptr, at);
    } catch (const engine::ContentError& e) {
        // A projectile that can't be instantiated costs this one shot and a log entry; the error
        // goes no further.
        engine::Debug::LogError(gameObject().name() + ": cannot fire: " + e.what());
        return;
    }
    shot->transform.localRotationZ = 0;
    // The shot starts at zero size and grows to full scale in 0.2 seconds.
    shot->transform.localScale = {0, 0, 0};
    engine::TweenScale(*shot, engine::Vec3::One(), 0.2f);
    // Worked out on a copy, so a critical hit doesn't raise the tower's own damage. With damage 40
    // and a critical bonus of 50 percent, d becomes 40 + 40 * 50 / 100 = 60.
    float d = _damage;
    if (CheckCritDamage()) {
        const AbilitieManager* abilities = AbilitieManager::Get();
        d += d * (abilities ? abilities->GetCritDamagePrecent() : 0.0f) / 100;
        _isCrit = true;
    } else {
        _isCrit = false;
    }
    Projectile* projectile = shot->GetComponent<Projectile>();
    if (!projectile) {
        engine::Debug::LogError(gameObject().name() + ": \"" + _projectile +
                                "\" is not a projectile");
        // The object is already in the scene by now, so it has to be removed before giving up.
        engine().Destroy(shot);
        return;
    }
    // Counted only once the shot is known to carry a Projectile, so failed attempts leave the
    // number alone.
    ++_shotCount;
    // The tower may be gone when the arrow lands: the gold is paid all the same (unless the
    // battle is over), only the coin number is skipped.
    engine::Handle<Tower> self(this);
    engine::Handle<BattleManager> battle(GetBattleManager());
    // Copied when the shot is fired, because _reward can't be read once the tower is gone. A tower
    // that still exists pays its current _reward through AddReward.
    const int reward = _reward;
    projectile->Damaged.Connect(*projectile, [self, battle, reward] {
        if (Tower* tower = self.Get()) {
            tower->AddReward();
            return;
        }
        if (battle && battle->IsEndGame()) return;
        if (auto* gold = GoldCurrency::Instance()) gold->Add(reward, false);
    });
    projectile->SetDamage(d);
    // The aim point lies one unit below the target's position at the moment of firing.
    projectile->SetFinalPos(target->transform().Position() - engine::Vec3{0, 1, 0});
    projectile->SetTarget(target);
    projectile->SetStartPoint(_spawnPoint.Get());
}

void Tower::AddReward() {
    if (WorkEnded()) return;
    // Gold is paid before the target is looked at, so losing the target costs only the number on
    // screen.
    if (auto* gold = GoldCurrency::Instance()) gold->Add(_reward, false);
    Enemie* target = _target.Get();
    if (!target) return;
    if (auto* pool = DamageTextPool::Get()) pool->ShowText(_reward, &target->gameObject(), _isCrit);
}

}  // namespace game

#include "buildings/Tower.hpp"
#include "foundation/ContentRanges.hpp"

#include <cmath>

#include "battle/DamageTextPool.hpp"
#include "battle/Enemie.hpp"
#include "battle/Projectile.hpp"
#include "buildings/DelayPanel.hpp"
#include "buildings/TowerAnimator.hpp"
#include "engine/Prefab.hpp"
#include "engine/Tween.hpp"
#include "equipment/AbilitieManager.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/BattleManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"
#include "foundation/UIManager.hpp"

namespace game {

namespace {
constexpr float kShotLead = 0.23f;

float Grow(float v, float precent) {
    return v + std::ceil(v * precent / 100);
}
int Grow(int v, float precent) {
    return v + int(std::ceil(float(v) * precent / 100));
}
}  // namespace

void Tower::Serialize(engine::Archive& a) {
    Building::Serialize(a);
    a.Required("_id", _id);
    a.Required("_priceOpen", _priceOpen, ranges::kPrice);
    a.Required("_priceUpgrade", _priceUpgrade, ranges::kPrice);
    a.Template("_projectile", _projectile, true);
    a.Required("_damage", _damage, ranges::kDamage);
    a.Required("_reward", _reward, ranges::kReward);
    if (a.Loading()) {
        if (_id < 0) a.Fail("_id", "must not be negative");
        if (_priceOpen < 0) a.Fail("_priceOpen", "must not be negative");
        if (_priceUpgrade < 0) a.Fail("_priceUpgrade", "must not be negative");
        if (!engine().resources.Exists(_projectile))
            a.Fail("_projectile", "no template \"" + _projectile + "\" in the content folder");
    }
    a("_animator", _animator);
    a("_buildObject", _buildObject);
    a("_pointUpgrade", _pointUpgrade);
    a("_pointOpen", _pointOpen);
    a("_spawnPoint", _spawnPoint);
    a("_upgradeTowerPanel", _upgradeTowerPanel);
    a("_openTowerPanel", _openTowerPanel);
    a("_visual", _visual);
    a("_damagePrecent", _damagePrecent);
    a("_rewardPrecent", _rewardPrecent);
    a("_upgradePrecent", _upgradePrecent);
    a("_isOpenPanel", _isOpenPanel);
    a("_isCrit", _isCrit);
    if (!a.Loading()) {
        engine::Handle<engine::GameObject> target;
        if (auto* t = _target.Get()) target = &t->gameObject();
        a("_target", target);
        a("_shotCount", _shotCount);
    }
}

void Tower::Start() {
    Saves& saves = Saves::Get();
    _isOpen = saves.GetBool(SaveKey("open"));
    _lvl = saves.GetInt(SaveKey("level"));
    if (!_maxLevels.empty() && _lvl >= _maxLevels.back()) _isMaxLvl = true;
    if (_isOpen) {
        BuildUp.Raise();
        if (_animator) _animator->PlayOpen();
        Load();
        StartAttacking();
    } else {
        RestoreOrder();
    }
}

void Tower::Update() {
    FindTarget();
}

void Tower::Load() {
    for (int k = 1; k <= _lvl; ++k) {
        _damage = Grow(_damage, _damagePrecent);
        _reward = Grow(_reward, _rewardPrecent);
        _priceUpgrade = Grow(_priceUpgrade, _upgradePrecent);
    }
}

void Tower::PlayBuildUp() {
    if (_animator) _animator->PlayBuildUp();
}

void Tower::StartAttacking() {
    if (_attacking) return;
    _attacking = StartCoroutine(Attack()).id != 0;
}

bool Tower::BattleOver() const {
    const BattleManager* manager = GetBattleManager();
    return manager && manager->IsEndGame();
}

engine::Routine Tower::Attack() {
    while (!BattleOver()) {
        const float t = CycleTime();
        if (_delayPanel) _delayPanel->Activate(t);
        co_await engine::WaitForSeconds(t - kShotLead);
        if (BattleOver()) break;
        if (_animator) _animator->PlayAttack();
        co_await engine::WaitForSeconds(kShotLead);
        if (!_animator) CreateProjectile();
    }
    if (_delayPanel) _delayPanel->Disable();
    _attacking = false;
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
    return engine().random.Range(0.0f, 1.0f) <= chance / 100;
}

void Tower::CreateProjectile() {
    Enemie* target = _target.Get();
    if (!target || !target->IsTargetable() || BattleOver()) return;
    if (auto* audio = AudioManager::Get()) audio->PlayRangeAttack();
    const engine::Vec3 at =
        _spawnPoint ? _spawnPoint->transform.Position() : transform().Position();
    engine::GameObject* shot = nullptr;
    try {
        shot = &engine::Prefab::Instantiate(engine(), _projectile, nullptr, at);
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(gameObject().name() + ": cannot fire: " + e.what());
        return;
    }
    shot->transform.localRotationZ = 0;
    shot->transform.localScale = {0, 0, 0};
    engine::DOScale(*shot, engine::Vec3::One(), 0.2f);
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
        engine().Destroy(shot);
        return;
    }
    ++_shotCount;
    // The tower may be gone when the arrow lands: the gold is paid all the same (unless the
    // battle is over), only the coin number is skipped.
    engine::Handle<Tower> self(this);
    const int reward = _reward;
    projectile->Damaged.Connect(*projectile, [self, reward] {
        if (Tower* tower = self.Get()) {
            tower->AddReward();
            return;
        }
        const BattleManager* manager = BattleManager::Get();
        if (manager && manager->IsEndGame()) return;
        if (auto* gold = GoldCurrency::Instance()) gold->Add(reward, false);
    });
    projectile->SetDamage(d);
    projectile->SetFinalPos(target->transform().Position() - engine::Vec3{0, 1, 0});
    projectile->SetTarget(target);
    projectile->SetStartPoint(_spawnPoint.Get());
}

void Tower::AddReward() {
    if (BattleOver()) return;
    if (auto* gold = GoldCurrency::Instance()) gold->Add(_reward, false);
    Enemie* target = _target.Get();
    if (!target) return;
    if (auto* pool = DamageTextPool::Get()) pool->ShowText(_reward, &target->gameObject(), _isCrit);
}

void Tower::OnTap() {
    if (_isOpen && _visual) {
        engine().GetService<engine::TweenService>().KillTweensOf(*_visual);
        engine::DOPunchScale(*_visual, {0.03f, 0.03f, 0.03f}, 0.15f, 10, 1);
    }
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(true);
    if (auto* audio = AudioManager::Get()) audio->PlayOpenBarrack();
}

}  // namespace game

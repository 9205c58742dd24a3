#include "battle/AttackEnemie.hpp"
#include "foundation/ContentRanges.hpp"

#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/EnemieAnimator.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/BattleManager.hpp"

namespace game {

void AttackEnemie::Serialize(engine::Archive& a) {
    a("_baseEnemie", _baseEnemie);
    a("_attackCooldown", _attackCooldown, ranges::kDelay);
    a("_damage", _damage, ranges::kDamage);
    a("_animator", _animator);
    a("_distanceAttack", _distanceAttack, ranges::kReach);
    a("_isAttack", _isAttack);
    if (!a.Loading()) a("_target", _target);
}

void AttackEnemie::Awake() {
    if (!_baseEnemie) _baseEnemie = GetComponent<Enemie>();
    if (!_animator) _animator = gameObject().GetComponentInChildren<EnemieAnimator>(true);
}

// Once per object: a pooled enemy lives many times with this one subscription.
void AttackEnemie::Start() {
    if (!_baseEnemie) _baseEnemie = GetComponent<Enemie>();
    if (auto* e = _baseEnemie.Get())
        _died = e->Died.Subscribe([this](Enemie* d) { ResetAttack(d); });
}

Character* AttackEnemie::FindTarget() {
    if (!_baseEnemie) _baseEnemie = GetComponent<Enemie>();
    Enemie* self = _baseEnemie.Get();
    BattleManager* bm = self ? self->GetBattleManager() : nullptr;
    _target = bm ? bm->NearestUnit(transform().Position()) : nullptr;
    return _target.Get();
}

void AttackEnemie::Attack() {
    _isAttack = true;
    if (!_animator || !_animator->PlayAttack()) AttackEffect();
}

void AttackEnemie::ResetAttack(Enemie*) {
    _isAttack = false;
}

void AttackEnemie::AttackEffect() {
    if (Character* target = _target.Get()) {
        if ((target->transform().Position() - transform().Position()).Length() <= 0.5f) {
            if (auto* audio = AudioManager::Get()) audio->PlayMeleeAttack();
            target->TakeDamage(_damage);
        }
    }
    StartCooldown();
}

void AttackEnemie::StartCooldown() {
    StartCoroutine(Cooldown());
}

engine::Routine AttackEnemie::Cooldown() {
    co_await engine::WaitForSeconds(_attackCooldown);
    _isAttack = false;
}

}  // namespace game

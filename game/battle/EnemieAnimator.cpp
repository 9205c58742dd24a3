#include "battle/EnemieAnimator.hpp"

#include "battle/AttackEnemie.hpp"
#include "battle/Enemie.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

void EnemieAnimator::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a("_attack", _attack);
    a("_movementEnemie", _movementEnemie);
    a("_unit", _unit);
}

void EnemieAnimator::Awake() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    if (!_unit) _unit = gameObject().GetComponentInParent<Enemie>();
    if (!_attack) _attack = gameObject().GetComponentInParent<AttackEnemie>();
    if (!_movementEnemie) _movementEnemie = gameObject().GetComponentInParent<MovementEnemie>();
}

// The state machine starts over with default parameters whenever it is enabled again.
void EnemieAnimator::OnEnable() {
    _sentSpeed = -1;
    _sentFront = -1;
}

void EnemieAnimator::Start() {
    if (auto* skeleton = _skeletonAnimation.Get())
        _skeletonEvents = skeleton->state.event.Subscribe(
            [this](const std::string& name) { OnSkeletonEvent(name); });
    if (auto* unit = _unit.Get()) _died = unit->Died.Subscribe([this](Enemie* c) { PlayDeath(c); });
}

void EnemieAnimator::OnSkeletonEvent(const std::string& name) {
    if (name == "destroy")
        DeathEffect();
    else if (name == "shot")
        AttackEffect();
    else if (name == "spawn")
        SpawnEffect();
}

bool EnemieAnimator::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
    if (name == "DeathEffect")
        DeathEffect();
    else if (name == "AttackEffect")
        AttackEffect();
    else if (name == "SpawnEffect")
        SpawnEffect();
    else
        return false;
    return true;
}

bool EnemieAnimator::PlayAttack() {
    auto* animator = _animator.Get();
    if (!animator || !animator->controller() || !animator->isActiveAndEnabled()) return false;
    animator->SetTrigger("Attack");
    return true;
}

void EnemieAnimator::PlayDeath(Enemie*) {
    if (auto* animator = _animator.Get(); animator && animator->controller())
        animator->SetTrigger("Death");
}

void EnemieAnimator::PlayMove(float speed) {
    if (speed == _sentSpeed) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetFloat("Speed", speed);
        _sentSpeed = speed;
    }
}

void EnemieAnimator::SetIsFront(bool value) {
    if (int(value) == _sentFront) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetBool("IsFront", value);
        _sentFront = int(value);
    }
}

// Back to the castle's pool.
void EnemieAnimator::DeathEffect() {
    if (auto* unit = _unit.Get()) unit->gameObject().SetActive(false);
}

void EnemieAnimator::AttackEffect() {
    if (auto* attack = _attack.Get()) attack->AttackEffect();
}

void EnemieAnimator::SpawnEffect() {
    if (auto* movement = _movementEnemie.Get()) movement->SetIsSpawn(true);
}

}  // namespace game

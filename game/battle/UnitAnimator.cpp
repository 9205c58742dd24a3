#include "battle/UnitAnimator.hpp"

#include "battle/AttackCharacter.hpp"
#include "battle/Character.hpp"
#include "battle/MovementCharacter.hpp"

namespace game {

void UnitAnimator::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a("_attack", _attack);
    a("_movementCharacter", _movementCharacter);
    a("_unit", _unit);
}

void UnitAnimator::Awake() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    if (!_unit) _unit = gameObject().GetComponentInParent<Character>();
    if (!_attack) _attack = gameObject().GetComponentInParent<AttackCharacter>();
    if (!_movementCharacter)
        _movementCharacter = gameObject().GetComponentInParent<MovementCharacter>();
}

// The state machine starts over with default parameters whenever it is enabled again.
void UnitAnimator::OnEnable() {
    _sentSpeed = -1;
    _sentFront = -1;
}

void UnitAnimator::Start() {
    if (auto* skeleton = _skeletonAnimation.Get())
        _skeletonEvents = skeleton->state.event.Subscribe(
            [this](const std::string& name) { OnSkeletonEvent(name); });
    if (auto* unit = _unit.Get())
        _died = unit->Died.Subscribe([this](Character* c) { PlayDeath(c); });
}

void UnitAnimator::OnSkeletonEvent(const std::string& name) {
    if (name == "destroy")
        DeathEffect();
    else if (name == "shot")
        AttackEffect();
    else if (name == "spawn")
        SpawnEffect();
}

bool UnitAnimator::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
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

bool UnitAnimator::PlayAttack() {
    auto* animator = _animator.Get();
    if (!animator || !animator->controller() || !animator->isActiveAndEnabled()) return false;
    animator->SetTrigger("Attack");
    return true;
}

void UnitAnimator::PlayDeath(Character*) {
    if (auto* animator = _animator.Get(); animator && animator->controller())
        animator->SetTrigger("Death");
}

void UnitAnimator::PlayMove(float speed) {
    if (speed == _sentSpeed) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetFloat("Speed", speed);
        _sentSpeed = speed;
    }
}

void UnitAnimator::SetIsFront(bool value) {
    if (int(value) == _sentFront) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetBool("IsFront", value);
        _sentFront = int(value);
    }
}

void UnitAnimator::DeathEffect() {
    if (auto* unit = _unit.Get()) engine().Destroy(&unit->gameObject());
}

void UnitAnimator::AttackEffect() {
    if (auto* attack = _attack.Get()) attack->AttackEffect();
}

void UnitAnimator::SpawnEffect() {
    if (auto* movement = _movementCharacter.Get()) movement->SetIsSpawn(true);
}

}  // namespace game

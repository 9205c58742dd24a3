#include "battle/FighterAnimator.hpp"

#include "battle/AttackCharacter.hpp"
#include "battle/AttackEnemie.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/MovementCharacter.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

template <class O, class A, class M>
void FighterAnimator<O, A, M>::SerializeParts(engine::Archive& a, const char* movementField) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a("_attack", _attack);
    a(movementField, _movement);
    a("_unit", _unit);
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::Awake() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    if (!_unit) _unit = gameObject().template GetComponentInParent<O>();
    if (!_attack) _attack = gameObject().template GetComponentInParent<A>();
    if (!_movement) _movement = gameObject().template GetComponentInParent<M>();
}

// The state machine starts over with default parameters whenever it is enabled again.
template <class O, class A, class M>
void FighterAnimator<O, A, M>::OnEnable() {
    _sentSpeed = -1;
    _sentFront = -1;
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::Start() {
    if (auto* skeleton = _skeletonAnimation.Get())
        _skeletonEvents = skeleton->state.event.Subscribe(
            [this](const std::string& name) { RunEffect(name, true); });
    if (auto* unit = _unit.Get()) _died = unit->Died.Subscribe([this](O* c) { PlayDeath(c); });
}

template <class O, class A, class M>
bool FighterAnimator<O, A, M>::RunEffect(const std::string& name, bool fromSkeleton) {
    // The skeleton's clip events and the state machine's callbacks name the same three effects.
    struct Effect {
        const char* skeletonEvent;
        const char* animationEvent;
        void (FighterAnimator::*run)();
    };
    static constexpr Effect kEffects[] = {
        {"destroy", "DeathEffect", &FighterAnimator::DeathEffect},
        {"shot", "AttackEffect", &FighterAnimator::AttackEffect},
        {"spawn", "SpawnEffect", &FighterAnimator::SpawnEffect},
    };
    for (const Effect& e : kEffects)
        if (name == (fromSkeleton ? e.skeletonEvent : e.animationEvent)) {
            (this->*e.run)();
            return true;
        }
    return false;
}

template <class O, class A, class M>
bool FighterAnimator<O, A, M>::OnAnimationEvent(const std::string& name,
                                                const engine::AnimationEventArg&) {
    return RunEffect(name, false);
}

template <class O, class A, class M>
bool FighterAnimator<O, A, M>::PlayAttack() {
    auto* animator = _animator.Get();
    if (!animator || !animator->controller() || !animator->isActiveAndEnabled()) return false;
    animator->SetTrigger("Attack");
    return true;
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::PlayDeath(O*) {
    if (auto* animator = _animator.Get(); animator && animator->controller())
        animator->SetTrigger("Death");
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::PlayMove(float speed) {
    if (speed == _sentSpeed) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetFloat("Speed", speed);
        _sentSpeed = speed;
    }
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::SetIsFront(bool value) {
    if (int(value) == _sentFront) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetBool("IsFront", value);
        _sentFront = int(value);
    }
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::AttackEffect() {
    if (auto* attack = _attack.Get()) attack->AttackEffect();
}

template <class O, class A, class M>
void FighterAnimator<O, A, M>::SpawnEffect() {
    if (auto* movement = _movement.Get()) movement->SetIsSpawn(true);
}

template class FighterAnimator<Character, AttackCharacter, MovementCharacter>;
template class FighterAnimator<Enemie, AttackEnemie, MovementEnemie>;

}  // namespace game

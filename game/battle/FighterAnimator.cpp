/*
 * Passes a fighter's swing, death, speed and facing to its state machine, and turns named
 * animation events back into calls on its attack and movement parts. Events arrive by two routes,
 * the skeleton subscription made in Start and the state machine's callback OnAnimationEvent, and
 * both end in RunEffect. The speed and facing last sent are remembered, so an unchanged value is
 * not sent again.
 */
#include "battle/FighterAnimator.hpp"

#include "battle/AttackCharacter.hpp"
#include "battle/AttackEnemie.hpp"
#include "battle/Character.hpp"
#include "battle/Enemie.hpp"
#include "battle/MovementCharacter.hpp"
#include "battle/MovementEnemie.hpp"

namespace game {

template <class Side>
void FighterAnimator<Side>::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a("_attack", _attack);
    // The key depends on the side, `_movementCharacter` or `_movementEnemie`, while the member is
    // the same.
    a(Side::kMovementField, _movement);
    a("_unit", _unit);
}

template <class Side>
void FighterAnimator<Side>::Awake() {
    // Only empty handles are looked up, so a reference that is already set is kept.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    if (!_unit) _unit = gameObject().template GetComponentInParent<typename Side::Self>();
    if (!_attack) _attack = gameObject().template GetComponentInParent<typename Side::Attack>();
    if (!_movement)
        _movement = gameObject().template GetComponentInParent<typename Side::Movement>();
}

// The state machine starts over with default parameters whenever it is enabled again.
template <class Side>
void FighterAnimator<Side>::OnEnable() {
    // -1 means nothing sent yet: a squared velocity is never negative and a facing is 0 or 1, so
    // the first call after enabling gets through.
    _sentSpeed = -1;
    _sentFront = -1;
}

template <class Side>
void FighterAnimator<Side>::Start() {
    if (auto* skeleton = _skeletonAnimation.Get())
        _skeletonEvents = skeleton->state.event.Subscribe(
            [this](const std::string& name) { RunEffect(name, true); });
    if (auto* unit = _unit.Get())
        _died = unit->Died.Subscribe([this](typename Side::Self* c) { PlayDeath(c); });
}

template <class Side>
bool FighterAnimator<Side>::RunEffect(const std::string& name, bool fromSkeleton) {
    // The skeleton's clip events and the state machine's callbacks name the same three effects.
    struct Effect {
        const char* skeletonEvent;
        const char* animationEvent;
        void (FighterAnimator::*run)();
    };
    // The skeleton's "shot" and the state machine's "AttackEffect" both run AttackEffect.
    // DeathEffect is virtual, so the pointer reaches the side's own override.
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
    // An unknown name runs nothing; the state machine's caller is told so, while the skeleton's
    // handler drops the result.
    return false;
}

template <class Side>
bool FighterAnimator<Side>::OnAnimationEvent(const std::string& name,
                                             const engine::AnimationEventArg&) {
    return RunEffect(name, false);
}

template <class Side>
bool FighterAnimator<Side>::PlayAttack() {
    auto* animator = _animator.Get();
    // A disabled animator counts as none: the swing would not play, and the attack would wait for
    // an event that does not come.
    if (!animator || !animator->controller() || !animator->isActiveAndEnabled()) return false;
    animator->SetTrigger("Attack");
    return true;
}

template <class Side>
void FighterAnimator<Side>::PlayDeath(typename Side::Self*) {
    if (auto* animator = _animator.Get(); animator && animator->controller())
        animator->SetTrigger("Death");
}

template <class Side>
void FighterAnimator<Side>::PlayMove(float speed) {
    // A standing fighter sends 0 once; each further 0 ends here.
    if (speed == _sentSpeed) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetFloat("Speed", speed);
        // Remembered only once it was really sent, so a value refused for want of a controller is
        // tried again at the next call.
        _sentSpeed = speed;
    }
}

template <class Side>
void FighterAnimator<Side>::SetIsFront(bool value) {
    if (int(value) == _sentFront) return;
    if (auto* animator = _animator.Get(); animator && animator->controller()) {
        animator->SetBool("IsFront", value);
        _sentFront = int(value);
    }
}

template <class Side>
void FighterAnimator<Side>::AttackEffect() {
    if (auto* attack = _attack.Get()) attack->AttackEffect();
}

template <class Side>
void FighterAnimator<Side>::SpawnEffect() {
    // Opens movement as soon as the animation says so; FighterMovement sets the same flag itself
    // after 0.6 s.
    if (auto* movement = _movement.Get()) movement->SetIsSpawn(true);
}

// The includes above supply the complete classes these two need, since FighterSide.hpp only
// declares them.
template class FighterAnimator<UnitSide>;
template class FighterAnimator<EnemieSide>;

}  // namespace game

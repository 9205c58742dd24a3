/*
 * Counts the castle's collapses and fires the "Death" trigger on an animator taken from the
 * content or, failing that, found on the same object in Awake.
 */
#include "battle/CastleAnimator.hpp"

namespace game {

void CastleAnimator::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    if (!a.Loading()) a("_deathCount", _deathCount);
}

void CastleAnimator::Awake() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
}

void CastleAnimator::PlayDeath() {
    // The count rises even when no animator can play.
    ++_deathCount;
    if (auto* animator = _animator.Get(); animator && animator->controller())
        animator->SetTrigger("Death");
}

}  // namespace game

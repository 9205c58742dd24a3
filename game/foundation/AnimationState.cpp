/*
 * Starts the configured skeletal animation on track 0 when an animator state is entered, and does
 * nothing if the animator's object has no skeleton component.
 */
#include "foundation/AnimationState.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

void AnimationState::OnStateEnter(engine::Animator& animator, const std::string&) {
    auto* skeleton = animator.GetComponent<engine::SkeletonAnimation>();
    if (!skeleton) return;
    if (auto* entry = skeleton->state.SetAnimation(0, animationName, isLoop))
        entry->timeScale = speed;
}

}  // namespace game

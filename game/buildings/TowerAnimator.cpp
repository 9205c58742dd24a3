/*
 * Passes cues between a tower and its animation: the Play methods set triggers on the animator,
 * and events from the running animation make the tower fire or play its effect. Those events
 * arrive by two routes, a skeleton subscription and the animation-event callback, which use
 * different names for the same two moments. Awake fills the handles first, because Start
 * subscribes through one of them.
 */
#include "buildings/TowerAnimator.hpp"

#include "buildings/Tower.hpp"

namespace game {

void TowerAnimator::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a("_tower", _tower);
}

void TowerAnimator::Awake() {
    // A handle already set by the loaded data is kept; the searches only fill empty ones.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    if (!_tower) _tower = gameObject().GetComponentInParent<Tower>();
}

void TowerAnimator::Start() {
    if (_skeletonAnimation)
        _skeletonEvents = _skeletonAnimation->state.event.Subscribe(
            [this](const std::string& name) { OnSkeletonEvent(name); });
}

void TowerAnimator::Trigger(const char* name) {
    // The building may call before this component woke up.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (_animator) _animator->SetTrigger(name);
}

void TowerAnimator::PlayOpen() {
    Trigger("Open");
}
void TowerAnimator::PlayBuildUp() {
    Trigger("BuildUp");
}
void TowerAnimator::PlayAttack() {
    Trigger("Attack");
}

void TowerAnimator::BuildCompletedEffect() {
    if (_tower) _tower->PlayEffect();
}

void TowerAnimator::AttackEffect() {
    if (_tower) _tower->CreateProjectile();
}

void TowerAnimator::OnSkeletonEvent(const std::string& name) {
    if (name == "build_completed")
        BuildCompletedEffect();
    else if (name == "shot")
        AttackEffect();
}

// True only for the two names handled here; the skeleton's own names, such as "shot", give false.
bool TowerAnimator::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
    if (name == "BuildCompletedEffect") {
        BuildCompletedEffect();
        return true;
    }
    if (name == "AttackEffect") {
        AttackEffect();
        return true;
    }
    return false;
}

}  // namespace game

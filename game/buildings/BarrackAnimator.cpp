/*
 * Passes animation triggers to the animator and carries animation events back to the barrack.
 * Events come by two routes, the skeleton's event stream and OnAnimationEvent, each with its own
 * names; both end in BuildCompletedEffect or SpawnEffect. Awake fills in the handles that the
 * level data left empty, and Start then subscribes to the skeleton.
 */
#include "buildings/BarrackAnimator.hpp"

#include "buildings/Barrack.hpp"

namespace game {

void BarrackAnimator::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a("_barrack", _barrack);
}

void BarrackAnimator::Awake() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    // The barrack may sit on a parent object, with this component on the art below it.
    if (!_barrack) _barrack = gameObject().GetComponentInParent<Barrack>();
}

void BarrackAnimator::Start() {
    if (_skeletonAnimation)
        _skeletonEvents = _skeletonAnimation->state.event.Subscribe(
            [this](const std::string& name) { OnSkeletonEvent(name); });
}

void BarrackAnimator::Trigger(const char* name) {
    // The building may call before this component woke up.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (_animator) _animator->SetTrigger(name);
}

void BarrackAnimator::PlayOpen() {
    Trigger("Open");
}
void BarrackAnimator::PlayBuildUp() {
    Trigger("BuildUp");
}
void BarrackAnimator::PlaySpawn() {
    Trigger("Spawn");
}

void BarrackAnimator::BuildCompletedEffect() {
    if (_barrack) _barrack->PlayEffect();
}

void BarrackAnimator::SpawnEffect() {
    // CreatedUnit does its own end-of-game check, so a late event creates nothing.
    if (_barrack) _barrack->CreatedUnit();
}

void BarrackAnimator::OnSkeletonEvent(const std::string& name) {
    if (name == "build_completed")
        BuildCompletedEffect();
    else if (name == "spawn")
        SpawnEffect();
}

// True tells the caller that the name was handled here; other names give false.
bool BarrackAnimator::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
    if (name == "BuildCompletedEffect") {
        BuildCompletedEffect();
        return true;
    }
    if (name == "SpawnEffect") {
        SpawnEffect();
        return true;
    }
    return false;
}

}  // namespace game

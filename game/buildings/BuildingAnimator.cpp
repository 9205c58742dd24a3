/*
 * Maps a building's clip events to member calls on the Building above it. Two constant tables, one
 * per kind, hold the trigger, the clip name and two event rows. A skeletal event (subscribed in
 * Start) and an animation-event hook (OnAnimationEvent) are matched against different names in the
 * same rows, and both end in Run. Without a Building, Run does nothing.
 */
#include "buildings/BuildingAnimator.hpp"

#include "buildings/Building.hpp"

namespace game {

namespace {
// The animators keep a reference to these tables, not a copy, so the tables must live as long as
// the program. The row order is fixed: WorkLead and WorkEffect read events[0] as the work.
const BuildingClips kBarrackClips{
    "Spawn",
    "spawn",
    {{{"spawn", "SpawnEffect", &Building::DoWork},
      {"build_completed", "BuildCompletedEffect", &Building::PlayEffect}}}};
const BuildingClips kTowerClips{
    "Attack",
    "attack",
    {{{"shot", "AttackEffect", &Building::DoWork},
      {"build_completed", "BuildCompletedEffect", &Building::PlayEffect}}}};
}  // namespace

BarrackAnimator::BarrackAnimator() : BuildingAnimator(kBarrackClips, "_barrack") {}

TowerAnimator::TowerAnimator() : BuildingAnimator(kTowerClips, "_tower") {}

void BuildingAnimator::Serialize(engine::Archive& a) {
    a("_animator", _animator);
    a("_skeletonAnimation", _skeletonAnimation);
    a(_siteField, _site);
}

void BuildingAnimator::Awake() {
    // Only handles the level data left empty are looked up.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    if (!_site) _site = gameObject().GetComponentInParent<Building>();
}

void BuildingAnimator::Start() {
    if (!_skeletonAnimation) return;
    // The lambda captures `this`, so the subscription is kept in a member of the same object. The
    // first matching row ends the search.
    _skeletonEvents = _skeletonAnimation->state.event.Subscribe([this](const std::string& name) {
        for (const BuildingClipEvent& e : _clips.events)
            if (name == e.event) return Run(e);
    });
}

void BuildingAnimator::Trigger(const char* name) {
    // The building may call before this component woke up.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (_animator) _animator->SetTrigger(name);
}

void BuildingAnimator::PlayOpen() {
    Trigger("Open");
}

void BuildingAnimator::PlayBuildUp() {
    Trigger("BuildUp");
}

void BuildingAnimator::PlayWork() {
    Trigger(_clips.workTrigger);
}

void BuildingAnimator::ShowStage(int stage) {
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
    engine::SkeletonAnimation* skeleton = _skeletonAnimation.Get();
    const engine::SkeletonData* data = skeleton ? skeleton->skeleton.data() : nullptr;
    if (!data) return;
    std::string skin = "default";
    // Stage 2 tries "stage_3", then "stage_2", then stays at "default". Stage 0 starts at n = 1,
    // so the loop never runs.
    for (int n = stage + 1; n >= 2; --n)
        if (data->FindSkin("stage_" + std::to_string(n))) {
            skin = "stage_" + std::to_string(n);
            break;
        }
    const engine::Skin* current = skeleton->skeleton.skin();
    // No current skin counts as "default". Leaving early keeps an unchanged look from resetting
    // the slots while a clip plays.
    if (current ? current->name() == skin : skin == "default") return;
    skeleton->skeleton.SetSkin(skin);
    skeleton->skeleton.SetSlotsToSetupPose();
}

float BuildingAnimator::WorkLead() const {
    // Unlike ShowStage, this doesn't look the component up, so the handle must already be filled
    // by the level data, Awake or ShowStage; otherwise the lead is 0.
    const engine::SkeletonAnimation* skeleton = _skeletonAnimation.Get();
    const engine::SkeletonData* data = skeleton ? skeleton->skeleton.data() : nullptr;
    const engine::SkeletonAnimationData* clip =
        data ? data->FindAnimation(_clips.workAnimation) : nullptr;
    if (clip)
        for (const engine::SkeletonEventData& e : clip->events)
            if (e.name == _clips.events[0].event) return e.time;
    return 0;
}

void BuildingAnimator::Run(const BuildingClipEvent& e) {
    if (Building* site = _site.Get()) (site->*e.run)();
}

void BuildingAnimator::BuildCompletedEffect() {
    if (Building* site = _site.Get()) site->PlayEffect();
}

void BuildingAnimator::WorkEffect() {
    Run(_clips.events[0]);
}

bool BuildingAnimator::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
    for (const BuildingClipEvent& e : _clips.events)
        if (name == e.hook) {
            // A known hook is reported as handled even when the building is gone and Run does
            // nothing.
            Run(e);
            return true;
        }
    return false;
}

}  // namespace game

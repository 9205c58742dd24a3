#pragma once

#include <array>

#include "engine/Engine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

class Building;

// One moment of a building's art: the skeletal event that marks it, the animation-event hook of
// the same meaning, and what it runs on the building.
struct BuildingClipEvent {
    const char* event;
    const char* hook;
    void (Building::*run)();
};

// The art of one kind of building. The work trigger plays `workAnimation`, whose event
// `events[0]` does the work; `events[1]` is the end of construction.
struct BuildingClips {
    const char* workTrigger;
    const char* workAnimation;
    std::array<BuildingClipEvent, 2> events;
};

// Drives a building's animation and turns its clip events into the building's work and effects.
class BuildingAnimator : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    void PlayOpen();
    void PlayBuildUp();
    // The work clip (the barrack's "Spawn", the tower's "Attack"); its own event does the work
    // WorkLead() seconds later.
    void PlayWork();
    // The look of a stage of upgrades (0: the first): the skeleton's skin "stage_<n+1>", or the
    // highest such skin below it, or the default. Only the picture changes.
    void ShowStage(int stage);
    // When the work clip's event comes after its start: 0 without a skeleton that has it.
    float WorkLead() const;
    // Animation-event targets: the end of construction, and the work (SpawnEffect, AttackEffect).
    void BuildCompletedEffect();
    void WorkEffect();

    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) override;
    void Serialize(engine::Archive& a) override;

  protected:
    // `siteField` names the reference to the building in the level data.
    BuildingAnimator(const BuildingClips& clips, const char* siteField)
        : _clips(clips), _siteField(siteField) {}
    void Awake() override;
    void Start() override;

  private:
    void Trigger(const char* name);
    void Run(const BuildingClipEvent& e);

    const BuildingClips& _clips;
    const char* _siteField;
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    engine::Handle<Building> _site;
    engine::Subscription _skeletonEvents;
};

// The two kinds differ only in their art: the barrack's "Spawn" clip creates the warrior at its
// "spawn" event (hook "SpawnEffect"), the tower's "Attack" clip looses the shot at its "shot"
// event (hook "AttackEffect").
class BarrackAnimator : public BuildingAnimator {
  public:
    RR_COMPONENT(BarrackAnimator)
    BarrackAnimator();
};

class TowerAnimator : public BuildingAnimator {
  public:
    RR_COMPONENT(TowerAnimator)
    TowerAnimator();
};

}  // namespace game

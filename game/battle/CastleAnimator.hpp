/*
 * Declares the component behind the castle's collapse. Without an animator that has a controller,
 * PlayDeath only counts the call, so DeathCount tells of deaths asked for, not shown.
 */
#pragma once

#include "engine/Component.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

namespace game {

// The castle's collapse.
class CastleAnimator : public engine::Component {
  public:
    RR_COMPONENT(CastleAnimator)
    void PlayDeath();
    int DeathCount() const { return _deathCount; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::SkeletonAnimation> _skeletonAnimation;
    int _deathCount = 0;
};

}  // namespace game

/*
 * Declares a component that pulses an element's scale once or in a loop, and keeps handles to both
 * tweens and the routine so they can be completed or replaced.
 */
#pragma once

#include "engine/Component.hpp"
#include "engine/Tween.hpp"

namespace game {

// Makes an element swell to `_pulseScale` and settle back, each half over `_timePulse`.
class PulseUI : public engine::Component {
  public:
    RR_COMPONENT(PulseUI)
    void Pulse();
    void PulseLoop(float duration);
    void StopPulse();
    void RevertPulse();
    void Serialize(engine::Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    engine::GameObject& Element() const;
    engine::Routine PulseLoopRoutine(float duration);
    void FinishAll();

    // The element to scale; when unset, the component's own object is used.
    engine::Handle<engine::GameObject> _rectTransform;
    // Seconds per half, so a whole pulse takes 0.2 by default.
    float _timePulse = 0.1f;
    engine::Vec3 _pulseScale{1.2f, 1.2f, 1.2f};
    engine::Vec3 _initScale = engine::Vec3::One();
    engine::TweenHandle _pulseTween;
    engine::TweenHandle _revertPulseTween;
    engine::RoutineHandle _pulseLoopRoutine;
};

}  // namespace game

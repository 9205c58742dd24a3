/*
 * Declares a reusable pop-in effect that other panels trigger through Scale; disabling the
 * component stops a run in progress.
 */
#pragma once

#include "engine/Component.hpp"
#include "engine/Curve.hpp"
#include "engine/ui/CanvasGroup.hpp"

namespace game {

// A panel's pop-in: scale and transparency follow two curves over about 0.2 s.
class AnimationWindow : public engine::Component {
  public:
    RR_COMPONENT(AnimationWindow)
    void Scale();
    void Serialize(engine::Archive& a) override;

  protected:
    void OnDisable() override;

  private:
    engine::Routine PunchScale();

    // Optional: when empty, the component's own object is scaled.
    engine::Handle<engine::GameObject> _panel;
    // Both defaults run from 0 to 1 over progress 0 to 1; a replacement should end at the panel's
    // resting value.
    engine::AnimationCurve _scaleCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve _alphaCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Handle<engine::CanvasGroup> _canvasGroup;
    engine::RoutineHandle _punchScaleRoutine;
};

}  // namespace game

/*
 * Plays a panel's pop-in as a coroutine that samples a scale curve and an alpha curve each frame.
 * Scale restarts it, and the stored routine handle ensures that one run at most drives the panel.
 */
#include "foundation/AnimationWindow.hpp"
#include "engine/Engine.hpp"

namespace game {

void AnimationWindow::Serialize(engine::Archive& a) {
    a("_panel", _panel);
    a("_scaleCurve", _scaleCurve);
    a("_alphaCurve", _alphaCurve);
    a("_canvasGroup", _canvasGroup);
}

void AnimationWindow::Scale() {
    if (_punchScaleRoutine) StopCoroutine(_punchScaleRoutine);
    _punchScaleRoutine = StartCoroutine(PunchScale());
}

engine::Routine AnimationWindow::PunchScale() {
    engine::GameObject& panel = _panel ? *_panel : gameObject();
    float progress = 0;
    if (_canvasGroup) _canvasGroup->alpha = 0;
    // Hidden before the first sample, so no frame shows the panel at full size.
    panel.transform.localScale = {0, 0, 0};
    while (progress < 1) {
        // A rate of 5 per second: at 60 frames per second each step adds about 0.083, so the loop
        // takes about 12 frames.
        progress += 5 * engine().time.deltaTime;
        // Not clamped: the curve may overshoot on purpose.
        const float s = _scaleCurve.Evaluate(progress);
        panel.transform.localScale = {s, s, s};
        if (_canvasGroup) _canvasGroup->alpha = _alphaCurve.Evaluate(progress);
        co_await engine::WaitFrame();
    }
    // Forgets the finished run, so a later Scale or OnDisable has nothing to stop.
    _punchScaleRoutine = {};
}

void AnimationWindow::OnDisable() {
    if (_punchScaleRoutine) StopCoroutine(_punchScaleRoutine);
    _punchScaleRoutine = {};
}

}  // namespace game

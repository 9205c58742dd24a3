/*
 * A pulse is a chain of two tweens: Pulse scales the element up, and the completion of that tween
 * calls RevertPulse, which scales it back to `_initScale`. PulseLoop repeats this from a routine,
 * and disabling or destroying the component completes both halves.
 */
#include "foundation/PulseUI.hpp"

namespace game {

void PulseUI::Serialize(engine::Archive& a) {
    a("_rectTransform", _rectTransform);
    a("_timePulse", _timePulse);
    a("_pulseScale", _pulseScale);
    a("_initScale", _initScale);
}

engine::GameObject& PulseUI::Element() const {
    return _rectTransform ? *_rectTransform : gameObject();
}

void PulseUI::OnEnable() {
    // Each enable sets the rest scale to one, whatever value was loaded.
    _initScale = engine::Vec3::One();
}

void PulseUI::Pulse() {
    _revertPulseTween.Complete();
    _pulseTween.Complete();
    _pulseTween = engine::TweenScale(Element(), _pulseScale, _timePulse).OnComplete([this] {
        RevertPulse();
    });
}

void PulseUI::RevertPulse() {
    _revertPulseTween = engine::TweenScale(Element(), _initScale, _timePulse).OnComplete([this] {
        _revertPulseTween.Reset();
    });
}

void PulseUI::StopPulse() {
    _pulseTween.Complete();
}

void PulseUI::PulseLoop(float duration) {
    // Without this, the old loop would go on pulsing beside the new one.
    if (_pulseLoopRoutine) StopCoroutine(_pulseLoopRoutine);
    _pulseLoopRoutine = StartCoroutine(PulseLoopRoutine(duration));
}

engine::Routine PulseUI::PulseLoopRoutine(float duration) {
    for (;;) {
        // The wait comes first: with a duration of 2, pulses start after about 2, 4 and 6 seconds.
        co_await engine::WaitForSeconds(duration);
        Pulse();
    }
}

void PulseUI::FinishAll() {
    // Completing the swell starts a settle; complete that one too.
    _pulseTween.Complete();
    _revertPulseTween.Complete();
}

void PulseUI::OnDisable() {
    FinishAll();
}
void PulseUI::OnDestroy() {
    FinishAll();
}

}  // namespace game

/*
 * Turns presses and hovers into scale tweens on one target. Each goes through ScaleTo, which
 * completes the earlier tweens before starting the next, so two of them do not pull the same scale
 * in different directions.
 */
#include "foundation/DownUpFeedbakcs.hpp"

namespace game {

void DownUpFeedbakcs::Serialize(engine::Archive& a) {
    a("_scale", _scale);
    a("_pointerEnterScale", _pointerEnterScale);
    a("_duration", _duration);
    a("_otherTransform", _otherTransform);
    a("_isTry", _isTry);
}

void DownUpFeedbakcs::Start() {
    _defaultScale = engine::Vec3::One();
}

engine::GameObject& DownUpFeedbakcs::Target() {
    return _otherTransform ? *_otherTransform : gameObject();
}

void DownUpFeedbakcs::FinishRunning() {
    _downTween.Complete();
    _upTween.Complete();
    _pointerEnterTween.Complete();
}

void DownUpFeedbakcs::ScaleTo(engine::TweenHandle& slot, engine::Vec3 to) {
    if (!_isTry) return;
    FinishRunning();
    slot = engine::TweenScale(Target(), to, _duration);
}

void DownUpFeedbakcs::DownFeedbacks() {
    ScaleTo(_downTween, _scale);
}
void DownUpFeedbakcs::UpFeedbacks() {
    ScaleTo(_upTween, _defaultScale);
}
void DownUpFeedbakcs::PointerEnter() {
    ScaleTo(_pointerEnterTween, _pointerEnterScale);
}
void DownUpFeedbakcs::PointerExit() {
    UpFeedbacks();
}

// The tweened object may be _otherTransform rather than this one, so its tweens are ended here
// instead of being left to outlive the component.
void DownUpFeedbakcs::OnDestroy() {
    _downTween.Kill();
    _upTween.Kill();
    _pointerEnterTween.Kill();
}

}  // namespace game

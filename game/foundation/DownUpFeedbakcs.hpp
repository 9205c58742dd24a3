/*
 * Declares a component that receives four pointer events and forwards each to a public method, so
 * other code can trigger the same animation without an event. The methods share one target, one
 * duration and one on/off switch.
 */
#pragma once

#include "engine/Component.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/PointerEvent.hpp"

namespace game {

// Shrinks a button while it is held and grows it under the pointer.
class DownUpFeedbakcs : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler {
  public:
    RR_COMPONENT(DownUpFeedbakcs)
    void DownFeedbacks();
    void UpFeedbacks();
    void PointerEnter();
    void PointerExit();
    // Gates new animations only; a tween already running is not stopped.
    void SetIsTry(bool value) { _isTry = value; }
    bool GetIsTry() const { return _isTry; }

    void OnPointerDown(const engine::PointerEvent&) override { DownFeedbacks(); }
    void OnPointerUp(const engine::PointerEvent&) override { UpFeedbacks(); }
    void OnPointerEnter(const engine::PointerEvent&) override { PointerEnter(); }
    void OnPointerExit(const engine::PointerEvent&) override { PointerExit(); }
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    engine::GameObject& Target();
    void FinishRunning();
    void ScaleTo(engine::TweenHandle& slot, engine::Vec3 to);

    engine::Vec3 _scale{0.75f, 0.75f, 0.75f};
    engine::Vec3 _pointerEnterScale{1.1f, 1.1f, 1.1f};
    float _duration = 0.2f;
    // When set, this object is scaled in place of the component's own.
    engine::Handle<engine::GameObject> _otherTransform;
    // The scale that both release and pointer exit return to, so releasing over the button ends at
    // 1, not at the hover scale of 1.1.
    engine::Vec3 _defaultScale = engine::Vec3::One();
    engine::TweenHandle _downTween, _upTween, _pointerEnterTween;
    bool _isTry = true;
};

}  // namespace game

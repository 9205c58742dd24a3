#pragma once

#include <functional>

#include "engine/Component.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorHooks.hpp"

namespace game {

// The loading curtain: lifts when a level comes into view, falls (with a callback) before the
// next one.
class LoaderCanvas : public engine::Component, public engine::IAnimationEventReceiver {
  public:
    RR_COMPONENT(LoaderCanvas)
    using OnLoadingCallback = std::function<void()>;
    static LoaderCanvas* Get();

    void Play(bool isStart, OnLoadingCallback callback);
    // Called by the "Show" animation once the screen is covered.
    void ShowEffect();
    // Called by the "End" animation once it has finished.
    void EndEffect();
    bool OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) override;
    void Serialize(engine::Archive& a) override {
        a("_animator", _animator);
        a("_alert", _alert);
    }

  protected:
    void Awake() override;

  private:
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::GameObject> _alert;
    OnLoadingCallback _callback;
};

}  // namespace game

/*
 * Play keeps one callback and fires an animator trigger; the animation's events return through
 * OnAnimationEvent, which runs that callback and, for "EndEffect", first hides the alert object.
 */
#include "foundation/LoaderCanvas.hpp"
#include "engine/Engine.hpp"

namespace game {

LoaderCanvas* LoaderCanvas::Get() {
    return engine::Engine::Current().InstanceSlot<LoaderCanvas>().Get();
}

void LoaderCanvas::Awake() {
    engine::TakeSlotIfEmpty(this);
    // The curtain starts by lifting; with an empty callback, EndEffect has only the alert object
    // to hide.
    Play(false, nullptr);
}

void LoaderCanvas::Play(bool isStart, OnLoadingCallback callback) {
    _callback = std::move(callback);
    if (_alert) _alert->SetActive(true);
    if (_animator) _animator->SetTrigger(isStart ? "Show" : "End");
}

void LoaderCanvas::ShowEffect() {
    if (_callback) _callback();
}

void LoaderCanvas::EndEffect() {
    if (_alert) _alert->SetActive(false);
    if (_callback) _callback();
}

bool LoaderCanvas::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
    if (name == "ShowEffect") {
        ShowEffect();
        return true;
    }
    if (name == "EndEffect") {
        EndEffect();
        return true;
    }
    return false;
}

}  // namespace game

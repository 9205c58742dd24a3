/*
 * Steps the running tweens and gives game code short calls to start them. The free functions find
 * the engine of the target, build a tween there, mostly from a getter and a setter, and leave it
 * with that engine's module. OnTweens then advances the list and drops what has ended. Tweens
 * nested in a sequence are skipped throughout, so the module steps, kills and counts top-level
 * tweens alone.
 */
#include "engine/Tween.hpp"

namespace engine {

TweenModule::~TweenModule() = default;

PunchTween& TweenModule::Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch,
                               float duration, int vibrato, float elasticity, Object* target) {
    return Adopt(std::make_shared<PunchTween>(std::move(get), std::move(set), punch, duration,
                                              vibrato, elasticity, target));
}

Sequence& TweenModule::CreateSequence(Object* target) {
    return Adopt(std::make_shared<Sequence>(target));
}

void TweenModule::OnTweens() {
    const double scaled = engine_.time.deltaTime;
    const double unscaled = engine_.time.unscaledDeltaTime;
    // Tweens added during the pass wait for the next frame.
    const size_t count = tweens_.size();
    // Goes by index and holds its own shared_ptr, because a callback run by Advance may add
    // tweens, and a growing vector would invalidate iterators and references.
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> t = tweens_[i];
        if (t->nested_) continue;
        t->Advance(t->unscaled_ ? unscaled : scaled);
    }
    // Removal waits until the loop is over so the indices above stay valid. A tween whose target
    // has died is dropped here even if it is still Active.
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) {
        return t->nested_ || t->state_ != Tween::State::Active || !t->TargetsAlive();
    });
}

// Collects the matches first and kills them afterwards, since a kill may run callbacks that change
// tweens_. The result counts the tweens collected.
int TweenModule::KillTweensOf(const Object& target, bool complete) {
    std::vector<std::shared_ptr<Tween>> hits;
    for (auto& t : tweens_)
        if (!t->nested_ && t->IsActive() && t->Targets(target)) hits.push_back(t);
    for (auto& t : hits) t->Kill(complete);
    return int(hits.size());
}

bool TweenModule::IsTweening(const Object& target) const {
    for (auto& t : tweens_)
        if (!t->nested_ && t->IsActive() && t->Targets(target)) return true;
    return false;
}

void TweenModule::KillAll(bool complete) {
    std::vector<std::shared_ptr<Tween>> all;
    for (auto& t : tweens_)
        if (!t->nested_ && t->IsActive()) all.push_back(t);
    for (auto& t : all) t->Kill(complete);
}

size_t TweenModule::ActiveCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->nested_ && t->IsActive()) ++n;
    return n;
}

namespace {

// A null target fails both casts and falls through to the current engine, as does an object that
// is neither a GameObject nor a Component.
Engine& EngineOf(Object* target) {
    if (auto* g = dynamic_cast<GameObject*>(target)) return g->engine();
    if (auto* c = dynamic_cast<Component*>(target)) return c->engine();
    return Engine::Current();
}

TweenModule& Tweens(Object* target) {
    return EngineOf(target).Module<TweenModule>();
}

}  // namespace

// The lambdas keep a bare Transform pointer. Passing the object as target is what guards them:
// ValueTween checks TargetsAlive before it calls either one.
Tween& TweenScale(GameObject& object, Vec3 to, float duration) {
    Transform* t = &object.transform;
    return Tweens(&object).To<Vec3>([t] { return t->localScale; },
                                    [t](Vec3 v) { t->localScale = v; }, to, duration, &object);
}

Tween& TweenPunchScale(GameObject& object, Vec3 punch, float duration, int vibrato,
                       float elasticity) {
    Transform* t = &object.transform;
    return Tweens(&object).Punch([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; },
                                 punch, duration, vibrato, elasticity, &object);
}

Tween& TweenPosition(GameObject& object, Vec3 to, float duration) {
    Transform* t = &object.transform;
    return Tweens(&object).To<Vec3>([t] { return t->Position(); },
                                    [t](Vec3 v) { t->SetPosition(v); }, to, duration, &object);
}

Tween& TweenLocalPosition(GameObject& object, Vec3 to, float duration) {
    Transform* t = &object.transform;
    return Tweens(&object).To<Vec3>([t] { return t->localPosition; },
                                    [t](Vec3 v) { t->localPosition = v; }, to, duration, &object);
}

// Degrees are mixed as a plain number, with no shortest way round: from 350 to 10 the object turns
// back through 180.
Tween& TweenRotationZ(GameObject& object, float degrees, float duration) {
    Transform* t = &object.transform;
    return Tweens(&object).To<float>([t] { return t->RotationZ(); },
                                     [t](float v) { t->SetRotationZ(v); }, degrees, duration,
                                     &object);
}

Tween& TweenFloat(std::function<float()> get, std::function<void(float)> set, float to,
                  float duration, Object* target) {
    return Tweens(target).To<float>(std::move(get), std::move(set), to, duration, target);
}

Tween& TweenColor(std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration, Object* target) {
    return Tweens(target).To<Color>(std::move(get), std::move(set), to, duration, target);
}

Tween& TweenAnchoredPosition(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                             float duration, Object* target) {
    return Tweens(target).To<Vec2>(std::move(get), std::move(set), to, duration, target);
}

Sequence& CreateSequence(Object* target) {
    return Tweens(target).CreateSequence(target);
}

}  // namespace engine

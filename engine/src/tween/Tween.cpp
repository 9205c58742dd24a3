/*
 * Holds the timing shared by all tweens: delay, loops, easing, target lifetime and completion.
 * Advance uses up the delay and passes a new position to MoveTo, which guards against callbacks
 * that re-enter the tween; Goto turns the position into a loop and a local time for Render. A
 * nested tween is driven by its parent through Goto and takes its active and playing status from
 * there. TweenHandle forwards to a tween without keeping it alive.
 */
#include "engine/Tween.hpp"

#include <algorithm>
#include <limits>

#include "engine/GameObject.hpp"

namespace engine {

namespace {
// Frame times are summed in float elsewhere; this absorbs their rounding at the end of a tween.
constexpr double kEpsilon = 1e-6;
}  // namespace

Tween::Tween(float duration, Object* target) : duration_(std::max(0.0f, duration)) {
    SetTarget(target);
}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    // Eased prefers a curve, so a leftover one would hide the new ease.
    curve_.reset();
    return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
    curve_ = std::move(curve);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count means endless and is stored as -1; zero becomes one loop.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    if (nested_ && loops_ < 0) loops_ = 1;
    loopType_ = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    // An empty handle could mean no target or a dead one; this flag tells them apart.
    hasTarget_ = target != nullptr;
    target_ = Handle<Object>(target);
    targetOwner_.Reset();
    // Remembers the component's game object too, so Targets matches either of them.
    if (auto* c = dynamic_cast<Component*>(target)) targetOwner_ = Handle<Object>(&c->gameObject());
    return *this;
}

bool Tween::Targets(const Object& object) const {
    if (!hasTarget_) return false;
    const Object* t = target_.Get();
    return t && (t == &object || targetOwner_.Get() == &object);
}

bool Tween::TargetsAlive() const {
    return !hasTarget_ || target_;
}

bool Tween::IsActive() const {
    if (nested_) {
        auto p = parent_.lock();
        return p && p->IsActive();
    }
    return state_ == State::Active && TargetsAlive();
}

bool Tween::IsPlaying() const {
    if (nested_) {
        auto p = parent_.lock();
        return p && p->IsPlaying();
    }
    return IsActive() && !paused_;
}

float Tween::Eased(float x) const {
    return curve_ ? curve_->Evaluate(x) : ApplyEase(ease_, x);
}

double Tween::FullDuration() const {
    return loops_ < 0 ? std::numeric_limits<double>::infinity() : duration_ * loops_;
}

void Tween::Kill(bool complete) {
    if (nested_ || state_ != State::Active) return;
    // An endless tween has no end to jump to, so it is simply killed.
    if (complete && loops_ >= 0) {
        Complete();
        if (busy_) return;  // completes once the running step returns
    }
    state_ = State::Killed;
}

void Tween::Complete() {
    if (nested_ || state_ != State::Active || loops_ < 0) return;
    if (busy_) {
        // Called from inside a running step; MoveTo picks the request up once Goto returns.
        completeRequested_ = true;
        return;
    }
    if (!TargetsAlive()) {
        state_ = State::Killed;
        return;
    }
    delayElapsed_ = delay_;
    MoveTo(FullDuration(), true);
}

void Tween::Advance(double dt) {
    if (state_ != State::Active || paused_) return;
    if (!TargetsAlive()) {
        state_ = State::Killed;
        return;
    }
    if (delayElapsed_ < delay_) {
        delayElapsed_ += dt;
        if (delayElapsed_ + kEpsilon < delay_) return;
        // Time beyond the delay carries into the tween: delay 1, elapsed 0.9 and dt 0.3 leave 0.2
        // to play.
        dt = std::max(0.0, delayElapsed_ - delay_);
        delayElapsed_ = delay_;
    }
    const double next = position_ + dt;
    // A position within kEpsilon of the end snaps to it, avoiding an extra step for a rounding
    // remainder.
    const bool last = loops_ >= 0 && next + kEpsilon >= FullDuration();
    MoveTo(last ? FullDuration() : next, last);
}

void Tween::MoveTo(double position, bool finish) {
    auto keep = shared_from_this();  // a callback may drop the last owner
    busy_ = true;
    Goto(position);
    if (completeRequested_ && state_ == State::Active && !finish) {
        Goto(FullDuration());
        finish = true;
    }
    busy_ = false;
    completeRequested_ = false;
    // State and target are checked again because Goto may have run callbacks that killed the tween
    // or destroyed its target.
    if (finish && state_ == State::Active && TargetsAlive()) Finish();
}

void Tween::Goto(double position) {
    if (!started_) {
        // Startup waits for the first move, so starting values are read when play begins rather
        // than at creation.
        started_ = true;
        Startup();
    }
    position_ = position;
    const double d = duration_;
    int64_t loop = 0;
    double local = d;
    if (d > 0) {
        if (loops_ >= 0 && position >= FullDuration()) {
            // The end belongs to the last loop. With duration 2 and 3 loops, position 6 gives loop
            // 2 at local 2; the division below would give loop 3 at 0.
            loop = loops_ - 1;
        } else {
            loop = int64_t(std::floor(position / d));
            local = position - double(loop) * d;
        }
    } else if (loops_ > 0) {
        loop = loops_ - 1;
    }
    // Odd loops run backward: duration 2 at position 2.5 is loop 1, and local 0.5 becomes 1.5.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) local = d - local;
    Render(std::clamp(local, 0.0, d), loop);
}

void Tween::Finish() {
    // Set before the callback, so Kill or Complete called from it does nothing. The callback is
    // copied because it may replace onComplete_ while running.
    state_ = State::Completed;
    if (onComplete_) {
        auto callback = onComplete_;
        callback();
    }
}

bool TweenHandle::IsActive() const {
    auto t = tween_.lock();
    return t && t->IsActive();
}

bool TweenHandle::IsPlaying() const {
    auto t = tween_.lock();
    return t && t->IsPlaying();
}

void TweenHandle::Kill(bool complete) {
    if (auto t = tween_.lock()) t->Kill(complete);
}

void TweenHandle::Complete() {
    if (auto t = tween_.lock()) t->Complete();
}

Tween* TweenHandle::Get() const {
    auto t = tween_.lock();
    // The raw pointer does not extend the tween's life; it stays valid only while another owner
    // holds the tween.
    return t && t->IsActive() ? t.get() : nullptr;
}

}  // namespace engine

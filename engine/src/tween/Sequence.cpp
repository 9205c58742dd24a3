/*
 * Plays tweens and callbacks placed on a shared timeline. The building methods fill items_ and are
 * refused once the sequence has started or been nested; duration_ is the end of the timeline and
 * lastStart_ is where Join places its tween. During playback Render turns a local time into one or
 * more sweeps, and Sweep moves the children and fires the callbacks passed on the way.
 */
#include <algorithm>

#include "engine/Debug.hpp"
#include "engine/Tween.hpp"

namespace engine {

Sequence::Sequence(Object* target) : Tween(0, target) {
    // Linear lets the items run at their own pace; another ease warps the whole timeline.
    ease_ = Ease::Linear;
}

bool Sequence::Adopt(Tween& tween, double at) {
    if (started_ || nested_) {
        Debug::LogWarning("Sequence: cannot add to a sequence that has started or is nested");
        return false;
    }
    if (&tween == this || tween.nested_ || tween.started_ || tween.state_ != State::Active) {
        Debug::LogWarning("Sequence: only a tween that has not played yet can be added");
        return false;
    }
    tween.nested_ = true;
    tween.parent_ = std::static_pointer_cast<Sequence>(shared_from_this());
    // An endless child would give the item an infinite length and the sequence no end.
    if (tween.loops_ < 0) tween.loops_ = 1;
    Item item;
    item.tween = tween.shared_from_this();
    // The child's delay becomes part of its start, so it is cleared below to avoid counting twice.
    // lastStart_ leaves it out: a tween appended at 1 with delay 0.5 starts at 1.5, while one
    // joined to it is placed at 1.
    item.start = std::max(0.0, at) + tween.delay_;
    item.length = tween.FullDuration();
    tween.delay_ = 0;
    tween.delayElapsed_ = 0;
    lastStart_ = std::max(0.0, at);
    duration_ = std::max(duration_, item.start + item.length);
    items_.push_back(std::move(item));
    return true;
}

void Sequence::AddCallback(double at, std::function<void()> callback) {
    if (started_ || nested_) {
        Debug::LogWarning("Sequence: cannot add to a sequence that has started or is nested");
        return;
    }
    Item item;
    item.callback = std::move(callback);
    item.start = std::max(0.0, at);
    lastStart_ = item.start;
    duration_ = std::max(duration_, item.start);
    items_.push_back(std::move(item));
}

Sequence& Sequence::Append(Tween& tween) {
    Adopt(tween, duration_);
    return *this;
}

Sequence& Sequence::Join(Tween& tween) {
    Adopt(tween, lastStart_);
    return *this;
}

Sequence& Sequence::Insert(float at, Tween& tween) {
    Adopt(tween, at);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (started_ || nested_) {
        Debug::LogWarning("Sequence: cannot add to a sequence that has started or is nested");
        return *this;
    }
    // A Join after the interval starts together with the gap, not after it.
    lastStart_ = duration_;
    duration_ += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    AddCallback(duration_, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    AddCallback(at, std::move(callback));
    return *this;
}

bool Sequence::Targets(const Object& object) const {
    if (Tween::Targets(object)) return true;
    for (const Item& it : items_)
        if (it.tween && it.tween->Targets(object)) return true;
    return false;
}

bool Sequence::TargetsAlive() const {
    if (!Tween::TargetsAlive()) return false;
    // One dead target anywhere in the tree makes the whole sequence count as dead.
    for (const Item& it : items_)
        if (it.tween && !it.tween->TargetsAlive()) return false;
    return true;
}

void Sequence::Render(double local, int64_t loop) {
    const double length = duration_;
    // Linear keeps the timeline in double precision, so items meet exactly where they were put.
    const bool linear = ease_ == Ease::Linear && !HasCurve();
    const double t = linear || length <= 0 ? local : length * double(Eased(float(local / length)));
    if (!rendered_) {
        rendered_ = true;
        lastTime_ = -1;  // so that items at 0 are reached
        lastLoop_ = loop;
    }
    // With length 2 and restart, going from 1.9 to 0.1 in the next loop sweeps 1.9 to 2, rewinds 2
    // to 0 without firing this sequence's callbacks, then sweeps -1 to 0.1.
    if (loop != lastLoop_) {
        // Finish the loop we were in, then turn round (yoyo) or rewind to the start (restart).
        const bool wasBackward = loopType_ == LoopType::Yoyo && lastLoop_ % 2 == 1;
        const double boundary = wasBackward ? 0.0 : length;
        Sweep(lastTime_, boundary, true);
        // A callback may have ended the sequence during the sweep.
        if (state_ != State::Active) return;
        if (loopType_ == LoopType::Restart) {
            Sweep(length, 0, false);
            lastTime_ = -1;
        } else {
            lastTime_ = boundary;
        }
        lastLoop_ = loop;
    }
    Sweep(lastTime_, t, true);
    lastTime_ = t;
}

void Sequence::Sweep(double from, double to, bool fireCallbacks) {
    const bool forward = to >= from;
    const double lo = std::min(from, to), hi = std::max(from, to);
    const size_t n = items_.size();
    for (size_t k = 0; k < n; ++k) {
        if (state_ != State::Active) return;  // a callback killed the sequence
        // Backward sweeps visit items last to first, so that where items drive the same value the
        // earlier one writes last.
        Item& it = items_[forward ? k : n - 1 - k];
        if (it.callback) {
            // The from end is excluded and the to end included, so adjoining sweeps fire a
            // callback on their shared boundary once. A callback at the very end thus fires once
            // when yoyo turns round.
            const bool crossed =
                forward ? (it.start > from && it.start <= to) : (it.start < from && it.start >= to);
            if (fireCallbacks && crossed) {
                auto callback = it.callback;
                callback();
            }
            continue;
        }
        Tween& child = *it.tween;
        if (it.start + it.length < lo || it.start > hi) continue;
        // Going backward, an unstarted child has nothing to undo, and Goto would run its Startup.
        if (!forward && !child.started_) continue;
        if (!child.TargetsAlive()) {
            state_ = State::Killed;  // never touch what died
            return;
        }
        // Clamping puts a child that was overshot exactly on its end: start 1, length 2 and to = 5
        // give p = 2.
        const double p = std::clamp(to - it.start, 0.0, it.length);
        child.Goto(p);
        // True just for the sweep that reaches the child's end. Goto leaves the child's state
        // Active, so it can play again in the next loop, and its completion callback has to be
        // called from here.
        if (fireCallbacks && forward && from - it.start < it.length && p >= it.length &&
            child.onComplete_) {
            auto callback = child.onComplete_;
            callback();
        }
    }
}

}  // namespace engine

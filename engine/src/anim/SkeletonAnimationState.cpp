#include "engine/anim/SkeletonAnimationState.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Debug.hpp"

namespace engine {

namespace {
// A hitch of many loops of a tiny animation must not stall the frame; older loops are skipped.
constexpr double kMaxLoopsPerUpdate = 1000;
// Queued entries of zero length could otherwise chain forever within one update.
constexpr int kMaxSwitchesPerUpdate = 64;
}  // namespace

float TrackEntry::AnimationTime() const {
    const double d = animation_->duration;
    if (d <= 0) return 0;
    return float(loop ? std::fmod(trackTime_, d) : std::min(trackTime_, d));
}

void SkeletonAnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    ClearTracks();
}

std::shared_ptr<TrackEntry> SkeletonAnimationState::Make(int track, const std::string& animation,
                                                         bool loop, const char* what) {
    const std::string owner = data_ ? data_->name : std::string("(no data)");
    if (track < 0 || track >= kMaxTracks) {
        Debug::LogError(std::string(what) + ": track " + std::to_string(track) +
                        " is out of range on skeleton " + owner);
        return nullptr;
    }
    const SkeletonAnimationData* anim = data_ ? data_->FindAnimation(animation) : nullptr;
    if (!anim) {
        Debug::LogError(std::string(what) + ": no animation \"" + animation + "\" on skeleton " +
                        owner);
        return nullptr;
    }
    auto e = std::make_shared<TrackEntry>();
    e->track_ = track;
    e->data_ = data_;
    e->animation_ = anim;
    e->loop = loop;
    return e;
}

TrackEntry* SkeletonAnimationState::SetAnimation(int track, const std::string& animation,
                                                 bool loop) {
    auto e = Make(track, animation, loop, "SetAnimation");
    if (!e) return nullptr;
    tracks_[size_t(track)].queue.clear();
    tracks_[size_t(track)].current = e;
    used_ |= 1u << track;
    return e.get();
}

TrackEntry* SkeletonAnimationState::AddAnimation(int track, const std::string& animation, bool loop,
                                                 float delay) {
    auto e = Make(track, animation, loop, "AddAnimation");
    if (!e) return nullptr;
    Track& t = tracks_[size_t(track)];
    if (!t.current) {
        t.current = e;
        used_ |= 1u << track;
        return e.get();
    }
    const TrackEntry& previous = t.queue.empty() ? *t.current : *t.queue.back();
    e->switchAt_ =
        std::max(0.0, delay > 0 ? double(delay) : double(previous.animationDuration()) + delay);
    t.queue.push_back(e);
    return e.get();
}

TrackEntry* SkeletonAnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= kMaxTracks) return nullptr;
    return tracks_[size_t(track)].current.get();
}

void SkeletonAnimationState::ClearTrack(int track) {
    if (track < 0 || track >= kMaxTracks) return;
    tracks_[size_t(track)].current.reset();
    tracks_[size_t(track)].queue.clear();
}

void SkeletonAnimationState::ClearTracks() {
    for (int i = 0; i < kMaxTracks; ++i) ClearTrack(i);
}

bool SkeletonAnimationState::Advance(int track, const std::shared_ptr<TrackEntry>& entry,
                                     double from, double to) {
    struct Item {
        const SkeletonEventData* event;  // null: the loop's end
    };
    std::vector<Item> items;
    const bool first = entry->firstSample_;
    entry->firstSample_ = false;
    entry->trackTime_ = to;
    const auto& events = entry->animation_->events;
    const double d = entry->animation_->duration;
    auto inRange = [&](double t) { return (first ? t >= from : t > from) && t <= to; };
    if (entry->loop && d > 0) {
        const double k1 = std::floor(to / d);
        const double k0 = std::max(std::floor(from / d), k1 - kMaxLoopsPerUpdate);
        // Counted, not stepped by k += 1, which stops moving for very large times.
        const auto loops = int64_t(k1 - k0);
        for (int64_t n = 0; n <= loops; ++n) {
            const double k = k0 + double(n);
            for (const auto& e : events)
                if (inRange(k * d + e.time)) items.push_back({&e});
            const double end = (k + 1) * d;
            if (end > from && end <= to) items.push_back({nullptr});
        }
    } else {
        for (const auto& e : events)
            if (inRange(e.time)) items.push_back({&e});
        if (inRange(d)) items.push_back({nullptr});
    }
    Track& t = tracks_[size_t(track)];
    for (const Item& item : items) {
        if (t.current != entry) return false;
        if (item.event)
            event.Raise(item.event->name);
        else
            complete.Raise(track, entry->animationName());
    }
    return t.current == entry;
}

// Nothing queued and no event, loop end or end inside the step: only the clock moves, with no
// handler to call (most frames of every animation). The tests are the full step's own, on the
// same numbers, so both agree on every boundary.
bool SkeletonAnimationState::QuietStep(Track& track, double real) {
    TrackEntry& e = *track.current;
    if (!track.queue.empty()) return false;
    const double from = e.trackTime_;
    const double to = from + real * std::max(0.0f, e.timeScale);
    if (!e.firstSample_ && e.loop == e.quietLoop_ && to < e.quietUntil_) {
        e.trackTime_ = to;
        return true;
    }
    const double d = e.animation_->duration;
    const bool first = e.firstSample_;
    auto inRange = [&](double t) { return (first ? t >= from : t > from) && t <= to; };
    const auto& events = e.animation_->events;
    if (e.loop && d > 0) {
        const double k = std::floor(from / d);
        if (std::floor(to / d) != k) return false;
        const double end = (k + 1) * d;
        if (end > from && end <= to) return false;
        for (const auto& ev : events)
            if (inRange(k * d + ev.time)) return false;
    } else {
        if (inRange(d)) return false;
        for (const auto& ev : events)
            if (inRange(ev.time)) return false;
    }
    e.trackTime_ = to;
    e.firstSample_ = false;
    // The nearest of what the tests above look at from here on: every later step that ends
    // before it passes them. Track time only grows, so it holds until reached.
    e.quietLoop_ = e.loop;
    e.quietUntil_ = std::numeric_limits<double>::infinity();
    if (e.loop && d > 0) {
        const double k = std::floor(to / d);
        e.quietUntil_ = (k + 1) * d;
        if (!(e.quietUntil_ > to)) e.quietUntil_ = -1;  // on the boundary: test in full
        for (const auto& ev : events)
            if (const double at = k * d + ev.time; at > to)
                e.quietUntil_ = std::min(e.quietUntil_, at);
    } else {
        if (d > to) e.quietUntil_ = d;
        for (const auto& ev : events)
            if (ev.time > to) e.quietUntil_ = std::min(e.quietUntil_, double(ev.time));
    }
    return true;
}

void SkeletonAnimationState::Update(float delta) {
    const double real = std::max(0.0f, delta);
    for (int i = 0; i < kMaxTracks; ++i) {
        // Straight to the next track in use, as it stands now: a handler may start another.
        const uint32_t rest = uint32_t(used_) >> i;
        if (!rest) break;
        i += std::countr_zero(rest);
        if (!tracks_[size_t(i)].current) {
            used_ &= ~(1u << i);
            continue;
        }
        if (QuietStep(tracks_[size_t(i)], real)) continue;
        std::shared_ptr<TrackEntry> entry = tracks_[size_t(i)].current;
        double left = real;  // unscaled seconds still to play on this track
        for (int switches = 0; entry && switches <= kMaxSwitchesPerUpdate; ++switches) {
            const double scale = std::max(0.0f, entry->timeScale);
            const double from = entry->trackTime_;
            const double to = from + left * scale;
            auto& queue = tracks_[size_t(i)].queue;
            std::shared_ptr<TrackEntry> next = queue.empty() ? nullptr : queue.front();
            const bool switching = next && next->switchAt_ <= to;
            const double end = switching ? std::max(from, next->switchAt_) : to;
            if (!Advance(i, entry, from, end) || !switching) break;
            if (queue.empty() || queue.front() != next) break;  // a handler changed the queue
            queue.erase(queue.begin());
            tracks_[size_t(i)].current = next;
            left = scale > 0 ? std::max(0.0, left - (end - from) / scale) : left;
            entry = next;
        }
    }
}

}  // namespace engine

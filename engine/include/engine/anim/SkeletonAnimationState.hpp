#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/anim/SkeletonData.hpp"

namespace engine {

// One animation playing on one track.
class TrackEntry {
  public:
    int trackIndex() const { return track_; }
    const std::string& animationName() const { return animation_->name; }
    float animationDuration() const { return animation_->duration; }
    const SkeletonAnimationData& animation() const { return *animation_; }
    bool loop = false;
    float timeScale = 1;  // track time grows by frame time x this; below 0 counts as 0

    // Seconds since the entry began.
    double trackTime() const { return trackTime_; }
    // Within the animation: wrapped when looping, else held at the last frame.
    float AnimationTime() const;

  private:
    friend class SkeletonAnimationState;
    int track_ = 0;
    std::shared_ptr<const SkeletonData> data_;  // keeps `animation_` alive while handlers run
    const SkeletonAnimationData* animation_ = nullptr;
    double trackTime_ = 0;
    bool firstSample_ = true;
    double switchAt_ = 0;  // queued entries: the previous entry's track time to begin at
    // Below this track time nothing fires (no event, loop end or end) while `loop` stays what it
    // was when this was worked out; a quiet step then only moves the clock.
    double quietUntil_ = -1;
    bool quietLoop_ = false;
};

// Tracks of skeletal animation. Per track one current entry: setting an animation replaces it.
// Named events fire when their time falls in (last, now] (a new entry's first update includes
// its start), split at loop wraps; `complete` fires at each loop end, or once at the end of a
// non-looping entry, after that loop's events. Handlers may set animations, also on the track
// being updated: the replaced entry then fires nothing more.
class SkeletonAnimationState {
  public:
    static constexpr int kMaxTracks = 8;

    // Clears every track.
    void SetData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* data() const { return data_.get(); }

    // The entry stays valid until its track's entry is replaced or cleared. Null, with an error
    // logged, for an unknown animation or a track out of range.
    TrackEntry* SetAnimation(int track, const std::string& animation, bool loop);
    // Queues behind the last entry of the track: it begins when the previous entry's track time
    // reaches `delay`, or for a delay of 0 or less, its duration plus `delay`. On an empty track
    // it is the same as SetAnimation.
    TrackEntry* AddAnimation(int track, const std::string& animation, bool loop, float delay = 0);
    TrackEntry* GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();

    void Update(float delta);

    Event<const std::string&> event;
    // Track index and animation name.
    Event<int, const std::string&> complete;

  private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::vector<std::shared_ptr<TrackEntry>> queue;  // rarely more than one; front first
    };
    bool QuietStep(Track& track, double real);
    std::shared_ptr<TrackEntry> Make(int track, const std::string& animation, bool loop,
                                     const char* what);
    // False when a handler replaced the entry.
    bool Advance(int track, const std::shared_ptr<TrackEntry>& entry, double from, double to);

    std::shared_ptr<const SkeletonData> data_;
    // Tracks that may hold an entry: an update touches only those, most skeletons use one.
    unsigned used_ = 0;
    std::array<Track, kMaxTracks> tracks_;
};

}  // namespace engine

/*
 * Models playback as a clock over the clip's length. The source is on the AudioModule's list from
 * Awake to OnDestroy, and the module's update calls Advance, which wraps or stops at the end.
 * Disabling stops playback and loses the position.
 */
#include "engine/audio/AudioSource.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/audio/AudioModule.hpp"

namespace engine {

namespace {
constexpr double kEndEpsilon = 1e-6;
}

void AudioSource::Serialize(Archive& a) {
    a("clip", clip);
    a("volume", volume, Between(0.0f, 1.0f));
    a("pitch", pitch, Between(-3.0f, 3.0f));
    a("loop", loop);
    a("playOnAwake", playOnAwake);
    a("mute", mute);
    a("outputGroup", outputGroup);
    // Lengths and groups are read while playing; a damaged table fails this load instead.
    if (a.Loading()) engine().Module<AudioModule>().Preload();
    if (!a.Loading()) {  // playback state is reported, never authored
        bool playing = playing_;
        float t = time();
        int count = playCount_;
        a("isPlaying", playing);
        a("time", t);
        a("PlayCount", count);
    }
}

void AudioSource::Awake() {
    engine().Module<AudioModule>().Add(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    engine().Module<AudioModule>().Remove(*this);
}

// Calling this while playing restarts from 0 and counts as another play. The length is fixed here,
// so later changes apply from the next Play.
void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Engine::Scope scope(engine());
        Debug::LogWarning("Can not play a disabled audio source ('" + gameObject().name() + "')");
        return;
    }
    length_ = engine().Module<AudioModule>().ClipLength(clip);
    playing_ = true;
    time_ = 0;
    playFrame_ = engine().time.frameCount;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::Advance(double seconds, int64_t frame) {
    // The starting frame is skipped, as its delta covers time before Play. A pitch of zero or
    // below holds the position.
    if (!playing_ || frame == playFrame_ || !(pitch > 0)) return;
    time_ += seconds * double(pitch);
    // Summed frame times can land just short of the end, so 0.9999995 of 1 s counts as finished.
    if (time_ + kEndEpsilon < length_) return;
    if (!loop) {
        Stop();
        return;
    }
    // Removes whole loops at once: 2.3 s into a 1 s clip becomes 0.3. An end reached through the
    // tolerance goes slightly negative, hence the reset to 0.
    time_ -= length_ * std::floor((time_ + kEndEpsilon) / length_);
    if (time_ < 0) time_ = 0;
}

}  // namespace engine

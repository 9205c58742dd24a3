/*
 * Keeps the list of audio sources, the clip lengths and the mixer, and moves playback on once per
 * update. Mixer and clip table are read on first use or ahead of time by Preload. A missing table
 * brings one warning and a fallback, while a malformed one throws. Sources ask for a length when
 * they start, and EffectiveGain combines their volume with group and listener.
 */
#include "engine/audio/AudioModule.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kMissingClipSeconds = 1.0f;
constexpr double kLongestClipSeconds = 86400;
constexpr const char* kMixerPath = "audio/Mixer";
constexpr const char* kClipsPath = "audio/clips";
}  // namespace

AudioModule::AudioModule(Engine& engine) : engine_(engine) {}

// The key, not the text, decides what counts as a repeat; insert reports false for a key already
// seen.
void AudioModule::WarnOnce(const std::string& key, const std::string& message) {
    if (!warned_.insert(key).second) return;
    Engine::Scope scope(engine_);
    Debug::LogWarning(message);
}

AudioMixer& AudioModule::mixer() {
    if (!mixer_) {
        if (engine_.resources.Exists(kMixerPath)) {
            // If loading throws, mixer_ stays empty and the next call tries again.
            mixer_ = AudioMixer::Load(engine_.resources, kMixerPath);
        } else {
            mixer_.emplace();
            WarnOnce("mixer", std::string("No ") + kMixerPath + ".json: the mixer has no groups");
        }
    }
    return *mixer_;
}

void AudioModule::Preload() {
    mixer();
    if (!clipsLoaded_) LoadClips();
}

// Entries are collected in a local map, and the loaded flag is set only after all have passed. A
// throw therefore leaves earlier lengths intact, and the next lookup reads the table again.
void AudioModule::LoadClips() {
    if (!engine_.resources.Exists(kClipsPath)) {
        clipsLoaded_ = true;
        WarnOnce("clips", std::string("No ") + kClipsPath + ".json: every clip plays as 1 s");
        return;
    }
    const std::string file = std::string(kClipsPath) + ".json";
    const Json& doc = engine_.resources.LoadJson(kClipsPath);
    if (!doc.is_object()) throw ContentError(file, "", "", "expected {\"clip name\": seconds}");
    std::unordered_map<std::string, float> loaded;
    for (auto& [name, value] : doc.items()) {
        // A value that is not a number becomes 0 and so fails the range check below.
        const double seconds = value.is_number() ? value.get<double>() : 0.0;
        if (!(seconds > 0 && seconds <= kLongestClipSeconds))
            throw ContentError(file, name, "",
                               "the length must be above 0 and at most a day, in seconds");
        loaded[name] = float(seconds);
    }
    clipsLoaded_ = true;
    // Lengths the frontend set before the table was read win.
    for (auto& [name, seconds] : clips_) loaded[name] = seconds;
    clips_ = std::move(loaded);
}

float AudioModule::ClipLength(const std::string& clip) {
    if (!clipsLoaded_) LoadClips();
    auto it = clips_.find(clip);
    if (it != clips_.end()) return it->second;
    WarnOnce("clip:" + clip,
             "Audio clip '" + clip + "' has no length in " + kClipsPath + ".json; it plays as 1 s");
    return kMissingClipSeconds;
}

// Zero, negative, infinite and NaN lengths are ignored, keeping the previous one.
// AudioSource::Advance divides by the length, so it must stay above zero.
void AudioModule::SetClipLength(const std::string& clip, float seconds) {
    if (seconds > 0 && std::isfinite(seconds)) clips_[clip] = seconds;
}

void AudioModule::Add(AudioSource& source) {
    sources_.emplace_back(&source);
}

void AudioModule::Remove(AudioSource& source) {
    std::erase_if(sources_, [&](const Handle<AudioSource>& h) { return h.Get() == &source; });
}

// Handles whose source is gone are skipped here and dropped from the list at the next update.
std::vector<AudioSource*> AudioModule::Sources() const {
    std::vector<AudioSource*> out;
    for (const auto& h : sources_)
        if (AudioSource* s = h.Get()) out.push_back(s);
    return out;
}

// The result may exceed 1, since a group at 20 dB has gain 10. Volume 0.5 through a -20 dB group
// at full listener volume gives 0.05. An unknown group warns once and counts as gain 1.
float AudioModule::EffectiveGain(const AudioSource& source) {
    if (!source.isPlaying() || source.mute || listener.pause) return 0.0f;
    float group = 1.0f;
    if (!source.outputGroup.empty()) {
        if (auto g = mixer().GroupGain(source.outputGroup))
            group = *g;
        else
            WarnOnce("group:" + source.outputGroup, "Audio source '" + source.gameObject().name() +
                                                        "' sends to unknown group '" +
                                                        source.outputGroup + "'");
    }
    return std::clamp(source.volume, 0.0f, 1.0f) * group * std::clamp(listener.volume, 0.0f, 1.0f);
}

void AudioModule::OnUpdate() {
    std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
    // A paused listener freezes every position, so sources resume where they were.
    if (listener.pause) return;
    // Unscaled time keeps clips at their own speed when game time is slowed or stopped.
    const double dt = engine_.time.unscaledDeltaTime;
    const int64_t frame = engine_.time.frameCount;
    for (const auto& h : sources_)
        if (AudioSource* s = h.Get()) s->Advance(dt, frame);
}

}  // namespace engine

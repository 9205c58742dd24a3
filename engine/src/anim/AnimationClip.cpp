/*
 * Builds an animation clip from JSON and reports bad content by the field it was found in. The
 * duration is read first, because the times of events and track keys are checked against it.
 * Events may come in any order and are sorted here, while track keys must already be in time
 * order.
 */
#include "engine/anim/AnimationClip.hpp"

#include <algorithm>

#include "anim/DataReader.hpp"

namespace engine {

namespace {

using anim_detail::DataReader;
using anim_detail::Indexed;

// Both ends are allowed: a clip of duration 2 accepts keys at 0 and 2 but not at 2.1, and a
// zero-length clip accepts only 0.
float KeyTime(const DataReader& key, float duration) {
    const float t = key.Number("time");
    if (t < 0 || t > duration) key.Fail("time", "must lie within the clip's duration");
    return t;
}

void ReadVec3Track(const DataReader& tracks, const char* field, float duration, Vec3Track& out,
                   float absentZ) {
    // A missing track leaves out as it was, empty for a new clip.
    if (!tracks.Has(field)) return;
    const Json& keys = tracks.Array(field);
    for (size_t i = 0; i < keys.size(); ++i) {
        const DataReader key = tracks.Child(keys[i], Indexed(field, i));
        key.Only({"time", "value"});
        Vec3Track::Key k;
        k.time = KeyTime(key, duration);
        const Json& v = key.Get("value");
        // Fail must not return here: c below has room for three numbers.
        if (!v.is_array() || v.size() < 2 || v.size() > 3)
            key.Fail("value", "expected an array of 2 or 3 numbers");
        float c[3] = {0, 0, absentZ};
        for (size_t n = 0; n < v.size(); ++n) {
            if (!v[n].is_number()) key.Fail("value", "expected numbers");
            c[n] = key.Finite(v[n], "value");
        }
        const bool hasZ = v.size() == 3;
        // The first key decides for the whole track, as hasZ is one flag shared by its keys.
        if (i > 0 && hasZ != out.hasZ)
            key.Fail("value", "every key of a track needs as many numbers");
        out.hasZ = hasZ;
        // Equal times pass; only a step back in time is refused.
        if (i > 0 && k.time < out.keys.back().time) key.Fail("time", "keys must be in time order");
        k.value = {c[0], c[1], c[2]};
        out.keys.push_back(k);
    }
}

// Follows the same time rules as the vector tracks, with one number for each key.
void ReadAlphaTrack(const DataReader& tracks, float duration, KeyframeTrack<float>& out) {
    if (!tracks.Has("alpha")) return;
    const Json& keys = tracks.Array("alpha");
    for (size_t i = 0; i < keys.size(); ++i) {
        const DataReader key = tracks.Child(keys[i], Indexed("alpha", i));
        key.Only({"time", "value"});
        KeyframeTrack<float>::Key k;
        k.time = KeyTime(key, duration);
        k.value = key.Number("value");
        if (i > 0 && k.time < out.keys.back().time) key.Fail("time", "keys must be in time order");
        out.keys.push_back(k);
    }
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const Json& node,
                                                             const std::string& file,
                                                             const std::string& name) {
    const DataReader r(node, file, name);
    r.Only({"duration", "loop", "events", "tracks"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->duration = r.Number("duration");
    if (clip->duration < 0) r.Fail("duration", "must not be negative");
    clip->loop = r.Bool("loop", false);
    if (r.Has("events")) {
        const Json& events = r.Array("events");
        for (size_t i = 0; i < events.size(); ++i) {
            const DataReader e = r.Child(events[i], Indexed("events", i));
            e.Only({"time", "function", "string", "float", "int"});
            AnimationClipEvent ev;
            ev.time = KeyTime(e, clip->duration);
            ev.function = e.NonEmptyString("function");
            ev.arg.stringParameter = e.String("string", "");
            ev.arg.floatParameter = e.Number("float", 0);
            ev.arg.intParameter = e.Integer("int", 0);
            clip->events.push_back(std::move(ev));
        }
        // Stable, so events at the same time keep their order in the file. The animator walks this
        // list without sorting it again, so events fire in this order within a loop.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationClipEvent& a, const AnimationClipEvent& b) {
                             return a.time < b.time;
                         });
    }
    if (r.Has("tracks")) {
        const DataReader tracks = r.Child(r.Object("tracks"), "tracks");
        tracks.Only({"scale", "position", "alpha"});
        // The last argument fills in z for two-number keys with a neutral value: scale [2, 2]
        // becomes (2, 2, 1) and position [5, 1] becomes (5, 1, 0). hasZ stays false, so the
        // animator leaves the target's own z alone.
        ReadVec3Track(tracks, "scale", clip->duration, clip->scale, 1);
        ReadVec3Track(tracks, "position", clip->duration, clip->position, 0);
        ReadAlphaTrack(tracks, clip->duration, clip->alpha);
    }
    return clip;
}

}  // namespace engine

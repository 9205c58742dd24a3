#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/Math.hpp"

namespace engine {

// The argument an animation event passes to its operation; unset parts stay at their defaults.
struct AnimationEventArg {
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct AnimationClipEvent {
    float time = 0;
    std::string function;
    AnimationEventArg arg;
};

// Linear keys; before the first and after the last key the end values hold.
template <class T>
struct KeyframeTrack {
    struct Key {
        float time = 0;
        T value{};
    };
    std::vector<Key> keys;
    bool empty() const { return keys.empty(); }
    T Sample(float t) const;
};

// A vector track may leave z alone (two-number keys), so a clip can move a sprite in the plane
// without touching its drawing depth.
struct Vec3Track : KeyframeTrack<Vec3> {
    bool hasZ = true;
};

// Clip data: a duration, named events at times, and tracks of local scale, local position and
// alpha. Shared between every animator that plays it; immutable once loaded.
//
// JSON: {"duration": 0.5, "loop": false,
//        "events": [{"time": 0.5, "function": "ShowEffect", "string": "", "float": 0, "int": 0}],
//        "tracks": {"scale": [{"time": 0, "value": [0, 0, 1]}, ...],
//                   "position": [{"time": 0, "value": [0, 10]}, ...],
//                   "alpha": [{"time": 0, "value": 0}, ...]}}
class AnimationClip {
  public:
    std::string name;
    float duration = 0;
    bool loop = false;                       // the default for states that do not say
    std::vector<AnimationClipEvent> events;  // sorted by time, authored order on ties
    Vec3Track scale;
    Vec3Track position;
    KeyframeTrack<float> alpha;

    bool HasTracks() const { return !scale.empty() || !position.empty() || !alpha.empty(); }

    // Throws ContentError naming `file`, the clip `name` and the field.
    static std::shared_ptr<const AnimationClip> FromJson(const Json& node, const std::string& file,
                                                         const std::string& name);
};

template <class T>
T KeyframeTrack<T>::Sample(float t) const {
    if (keys.empty()) return T{};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    const float s = span > 0 ? (t - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * s;
}

}  // namespace engine

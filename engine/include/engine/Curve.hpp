#pragma once

#include <limits>
#include <vector>

#include "engine/Archive.hpp"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key; infinite makes the segment a step
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// A keyframed curve, cubic Hermite between keys. Before the first key and after the last the end
// values hold; no keys evaluates to 0.
class AnimationCurve {
  public:
    static constexpr float kStepTangent = std::numeric_limits<float>::infinity();

    AnimationCurve() = default;
    // Keys are kept in time order (stable for equal times).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Flat tangents at both ends: from (0,0) to (1,1) this is 3s² − 2s³.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    float Evaluate(float t) const;

    // Returns the index the key landed at.
    size_t AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

  private:
    std::vector<Keyframe> keys_;
};

// {"keys": [[time, value, inTangent, outTangent], ...]}; a key of two numbers has flat tangents.
// Infinite tangents are written as "inf" / "-inf", since JSON has no infinity.
template <>
struct FieldCodec<AnimationCurve> {
    static void Load(const Json& j, AnimationCurve& v, const Archive& a, const std::string& f);
    static Json Save(const AnimationCurve& v, const Archive& a);
};

}  // namespace engine

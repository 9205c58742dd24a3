/*
 * Keeps a curve as keyframes in time order and evaluates it by cubic Hermite interpolation between
 * the two keys around a time. The constructor sorts and AddKey inserts in place, because Evaluate
 * finds its span by binary search. The codec at the end reads and writes the keys as JSON arrays,
 * with infinite tangents spelled as strings.
 */
#include <algorithm>
#include <cmath>

#include "engine/Curve.hpp"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys that share a time keep their given order; from that time on Evaluate uses
    // the last of them.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // The chord's slope on both tangents makes the cubic a straight line: (0, 0) to (2, 6) gives
    // 3. Equal times would divide by zero, so they get 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

size_t AnimationCurve::AddKey(Keyframe key) {
    // Lands after keys of the same time, matching the stable sort.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const auto placed = keys_.insert(at, key);
    return size_t(placed - keys_.begin());
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float x, const Keyframe& k) { return x < k.time; });
    if (next == keys_.begin()) return keys_.front().value;
    if (next == keys_.end()) return keys_.back().value;
    // Here k0.time <= t < k1.time, so dt is above zero even when keys share a time.
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    // An infinite tangent on either side holds k0 until k1's time. Without this test, zero weight
    // times infinity at s = 0 would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const double dt = double(k1.time) - double(k0.time);
    const double s = (double(t) - double(k0.time)) / dt;
    const double s2 = s * s, s3 = s2 * s;
    // Tangents are value per unit time, hence the dt. For values 0 and 1 with flat tangents, s =
    // 0.25 gives -0.03125 + 0.1875 = 0.15625.
    const double v = (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * dt * k0.outTangent +
                     (-2 * s3 + 3 * s2) * k1.value + (s3 - s2) * dt * k1.inTangent;
    return float(v);
}

namespace {

float LoadNumber(const Json& j, bool tangent, const Archive& a, const std::string& f) {
    if (j.is_number()) return j.get<float>();
    if (tangent && j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "inf") return AnimationCurve::kStepTangent;
        if (s == "-inf") return -AnimationCurve::kStepTangent;
    }
    a.Fail(f, tangent ? "expected a number, \"inf\" or \"-inf\"" : "expected a number");
}

Json SaveTangent(float v) {
    // JSON numbers cannot express infinity, so it goes out as the strings LoadNumber accepts.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return ShortestDouble(v);
}

}  // namespace

void FieldCodec<AnimationCurve>::Load(const Json& j, AnimationCurve& v, const Archive& a,
                                      const std::string& f) {
    if (!j.is_object()) a.Fail(f, std::string("expected a curve object, found ") + j.type_name());
    auto it = j.find("keys");
    if (it == j.end() || !it->is_array()) a.Fail(f, "expected \"keys\": an array of keys");
    std::vector<Keyframe> keys;
    keys.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& k = (*it)[i];
        const std::string kf = f + ".keys[" + std::to_string(i) + "]";
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            a.Fail(kf, "expected [time, value] or [time, value, inTangent, outTangent]");
        Keyframe key;
        key.time = LoadNumber(k[0], false, a, kf);
        key.value = LoadNumber(k[1], false, a, kf);
        if (k.size() == 4) {
            key.inTangent = LoadNumber(k[2], true, a, kf);
            key.outTangent = LoadNumber(k[3], true, a, kf);
        }
        // Rejects disorder that the constructor would silently sort away; equal times pass.
        if (!keys.empty() && key.time < keys.back().time) a.Fail(kf, "keys must be in time order");
        keys.push_back(key);
    }
    v = AnimationCurve(std::move(keys));
}

Json FieldCodec<AnimationCurve>::Save(const AnimationCurve& v, const Archive&) {
    Json keys = Json::array();
    for (const Keyframe& k : v.keys())
        keys.push_back(Json::array({ShortestDouble(k.time), ShortestDouble(k.value),
                                    SaveTangent(k.inTangent), SaveTangent(k.outTangent)}));
    Json out = Json::object();
    out["keys"] = std::move(keys);
    return out;
}

}  // namespace engine

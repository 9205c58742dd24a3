/*
 * Knocks a vector away from its starting value and lets it swing back in shrinking steps. Plan
 * lays out the swing as offsets from the start, the constructor turns segment lengths into end
 * times, and Render finds the current segment and blends between its neighbouring offsets. The
 * ease is applied to each segment separately.
 */
#include <algorithm>
#include <cmath>

#include "engine/Tween.hpp"

namespace engine {

std::vector<PunchTween::Segment> PunchTween::Plan(Vec3 punch, float duration, int vibrato,
                                                  float elasticity) {
    const float strength = punch.Length();
    const float e = Mathf::Clamp01(elasticity);
    // Single precision on purpose: 10 × 0.7f rounds to 7 in float but is 6.99... in double.
    const float product = float(vibrato) * duration;
    // At least two segments, so there is always one going out to punch and one returning to zero.
    const int n = std::max(2, int(std::trunc(product)));
    const float total = float(n * (n + 1) / 2);
    std::vector<Segment> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Segment s;
        // Segments lengthen in proportion to i + 1: with n = 4 and duration 1 they last 0.1, 0.2,
        // 0.3 and 0.4. The ends are punch times 1, -0.75e, 0.5 and 0, so elasticity scales just
        // the backward swings.
        s.duration = duration * float(i + 1) / total;
        const float si = strength * (1.0f - float(i) / float(n));
        if (i == 0)
            s.end = punch;
        else if (i == n - 1 || strength == 0)
            s.end = {};
        else if (i % 2 == 1)
            s.end = punch * (-si * e / strength);
        else
            s.end = punch * (si / strength);
        out.push_back(s);
    }
    return out;
}

PunchTween::PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch,
                       float duration, int vibrato, float elasticity, Object* target)
    : Tween(duration, target),
      get_(std::move(get)),
      set_(std::move(set)),
      segments_(Plan(punch, std::max(0.0f, duration), vibrato, elasticity)) {
    double t = 0;
    for (const Segment& s : segments_) ends_.push_back(t += s.duration);
    // Replaces the rounded sum with the exact duration, so the search in Render finds a segment
    // for any local below duration_.
    ends_.back() = duration_;
}

void PunchTween::Startup() {
    if (get_ && TargetsAlive()) start_ = get_();
}

void PunchTween::Render(double local, int64_t) {
    if (!set_ || !TargetsAlive()) return;
    if (local >= duration_) {
        // Writes the captured value itself, leaving no rounding residue.
        set_(start_);
        return;
    }
    const size_t i = size_t(std::upper_bound(ends_.begin(), ends_.end(), local) - ends_.begin());
    const double begin = i == 0 ? 0.0 : ends_[i - 1];
    const Vec3 from = i == 0 ? Vec3{} : segments_[i - 1].end;
    const Vec3 to = segments_[i].end;
    const double length = ends_[i] - begin;
    const float e = Eased(length > 0 ? float((local - begin) / length) : 1.0f);
    set_(start_ + (from + (to - from) * e));
}

}  // namespace engine

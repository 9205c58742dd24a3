/*
 * Runs a whole engine in steps of 1/60 s and compares tweened values with numbers worked out by
 * hand. The fixture owns the engine and its tween module; a fixture test starts tweens or
 * sequences, advances them with Frames, and then reads the values, callback counts and handles. A
 * value also jumps to its end without a frame when a test calls Complete or Kill(true). Getters,
 * setters and callbacks capture test locals by reference, so a tween has to end before the locals
 * it writes go out of scope. Punch plans and ease formulas are checked as plain functions without
 * an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/Tween.hpp"

using namespace engine;

namespace {

// The frame counts in the tests rest on this step: 15 frames are a quarter of a second, 60 a whole
// one. Changing it would shift the expected values.
constexpr float kDt = 1.0f / 60;

// A component to bind tweens to; writes through a pointer that outlives it.
class Holder : public Component {
  public:
    RR_COMPONENT(Holder)
    float value = 0;
    // Runs while the component still exists, so a test can use it to finish tweens that write into
    // this holder.
    std::function<void(Holder&)> onDestroy;

  protected:
    void OnDestroy() override {
        // Tests that destroy a holder without setting the hook rely on this check, because calling
        // an empty std::function throws.
        if (onDestroy) onDestroy(*this);
    }
};

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override { engine.scenes.CreateScene("Test"); }
    // Advances unscaled time by n/60 s. A tween gets its writes inside these calls, one per frame
    // while it plays.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Linear easing keeps the expected numbers simple: from 0 to 10 in 1 s, 30 frames give 5. The
    // lambdas hold x by reference, so x must live as long as the tween runs. The tween is returned
    // by reference so that callers can chain more settings, including another ease. With a null
    // target it is tied to no object and ends only by itself or through a handle.
    Tween& Float(float& x, float to, float duration, Object* target = nullptr) {
        return TweenFloat([&x] { return x; }, [&x](float v) { x = v; }, to, duration, target)
            .SetEase(Ease::Linear);
    }

    Engine engine;
    // Members are built in this order and torn down in reverse, so the scope starts after the
    // engine exists and ends before it goes. Keep it between the engine and the module reference.
    Engine::Scope scope{engine};
    TweenModule& tweens = engine.Module<TweenModule>();
};

// ---- punch --------------------------------------------------------------------------------------

struct PunchCase {
    float duration;
    // Segments per second: a duration of 0.5 with vibrato 10 gives 5 segments, and 0.7 gives 7.
    int vibrato;
    // Scales the swings to the far side of the start, which are the odd segments. At 0 they stop
    // at rest, at 1 they swing fully.
    float elasticity;
    std::vector<float> ends;  // segment end offsets in units of the punch
};

// With n segments, segment i ends at 1 − i/n of the punch. Odd segments are negated and multiplied
// by the elasticity, and the last one is forced to 0. For n = 5 and elasticity 1 that gives 1,
// −0.8, 0.6, −0.4, 0; for n = 3 and elasticity 0.5 the middle one is −(2/3) × 0.5 = −1/3.
TEST(PunchPlanTest, SegmentsGrowAlternateAndEndAtRest) {
    const PunchCase cases[] = {
        {0.5f, 10, 1, {1, -0.8f, 0.6f, -0.4f, 0}},
        {0.5f, 10, 0, {1, 0, 0.6f, 0, 0}},
        {0.5f, 10, 10, {1, -0.8f, 0.6f, -0.4f, 0}},  // elasticity clamps to 1
        {0.5f, 10, 0.5f, {1, -0.4f, 0.6f, -0.2f, 0}},
        {0.2f, 10, 1, {1, 0}},
        {0.15f, 10, 1, {1, 0}},  // 1.5 segments: at least 2
        {0.7f, 10, 1, {1, -6 / 7.0f, 5 / 7.0f, -4 / 7.0f, 3 / 7.0f, -2 / 7.0f, 0}},
        {1.0f, 3, 0.5f, {1, -1 / 3.0f, 0}},
    };
    const Vec3 punch{0.1f, -0.2f, 0.05f};
    for (const PunchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " vibrato " << c.vibrato
                                        << " elasticity " << c.elasticity);
        const auto plan = PunchTween::Plan(punch, c.duration, c.vibrato, c.elasticity);
        // The loop below indexes c.ends with the plan's indices, so a size mismatch has to stop
        // the test here.
        ASSERT_EQ(plan.size(), c.ends.size());
        const float n = float(plan.size());
        float sum = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            // Segments get longer in proportion to 1, 2, … n, and n(n + 1)/2 is the sum of those
            // weights. For 5 segments in 0.5 s the first lasts 0.5 × 1/15 ≈ 0.033 s and the last
            // 0.5 × 5/15 ≈ 0.167 s.
            EXPECT_NEAR(plan[i].duration, c.duration * float(i + 1) / (n * (n + 1) / 2), 1e-7f);
            EXPECT_NEAR(plan[i].end.x, punch.x * c.ends[i], 1e-6f) << "segment " << i;
            EXPECT_NEAR(plan[i].end.y, punch.y * c.ends[i], 1e-6f) << "segment " << i;
            EXPECT_NEAR(plan[i].end.z, punch.z * c.ends[i], 1e-6f) << "segment " << i;
            sum += plan[i].duration;
        }
        EXPECT_NEAR(sum, c.duration, 1e-6f);
    }
    const auto example = PunchTween::Plan({1, 1, 1}, 0.5f, 10, 1);
    const float seconds[] = {0.033f, 0.067f, 0.1f, 0.133f, 0.167f};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(example[i].duration, seconds[i], 5e-4f);
}

// Samples the scale at the segment ends and also tracks the extremes on the way, so an overshoot
// between two marks is noticed too. The weights 1 to 5 share 30 frames as 2, 4, 6, 8 and 10.
TEST_F(TweenTest, PunchScaleReachesEachSegmentEndAndStopsExactlyAtStart) {
    for (float elasticity : {1.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "elasticity " << elasticity);
        auto& go = engine.CreateObject("Box");
        TweenPunchScale(go, {0.1f, 0.1f, 0.1f}, 0.5f, 10, elasticity);
        go.transform.localScale = {2, 2, 2};  // read when the punch first plays
        // Segment ends at 2, 6, 12, 20 and 30 frames of 1/60 s.
        const std::vector<std::pair<int, float>> marks = {
            {2, 0.1f}, {6, -0.08f * elasticity}, {12, 0.06f}, {20, -0.04f * elasticity}};
        int frame = 0;
        float low = 2, high = 2;
        // Steps up to each mark in turn. The offset is relative to the scale of 2 that was set
        // after the tween was created, so the first mark expects 2.1.
        for (auto [at, offset] : marks) {
            while (frame < at) {
                Frames(1);
                ++frame;
                low = std::min(low, go.transform.localScale.x);
                high = std::max(high, go.transform.localScale.x);
            }
            EXPECT_NEAR(go.transform.localScale.x, 2 + offset, 1e-4f) << "frame " << at;
            EXPECT_FLOAT_EQ(go.transform.localScale.y, go.transform.localScale.x);
        }
        // Plays the last segment, from frame 20 to 30. The comparison after it is exact, because a
        // punch must leave no rounding residue in the scale.
        Frames(10);
        EXPECT_EQ(go.transform.localScale, (Vec3{2, 2, 2}));
        EXPECT_NEAR(high, 2.1f, 1e-4f);
        // With elasticity 0 the odd marks have offset 0, so the scale stays at or above 2. With
        // elasticity 1 the lowest point is the second mark, 2 − 0.08 = 1.92.
        if (elasticity == 0)
            EXPECT_GE(low, 2.0f) << "never swings past the start";
        else
            EXPECT_NEAR(low, 1.92f, 1e-4f);
        EXPECT_EQ(tweens.ActiveCount(), 0u);
    }
}

// ---- values, eases, loops ----------------------------------------------------------------------

TEST(EaseTest, FormulasAndExactEnds) {
    // The back eases leave the range 0 to 1 on purpose, and InBack mirrors OutBack: 1 − 1.0876975
    // = −0.0876975. InOutSine at a quarter is (1 − cos 45°)/2 ≈ 0.1464466.
    const struct {
        Ease ease;
        float x, y;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutQuad, 0.2f, 0.36f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::InOutBack, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ApplyEase(c.ease, c.x), c.y, 1e-6f) << "ease " << int(c.ease) << " at " << c.x;
    // Walks the enumeration by number from 0 to InOutBack, so an ease declared after InOutBack
    // would go unchecked until this bound is moved.
    for (int e = 0; e <= int(Ease::InOutBack); ++e) {
        // Compared exactly, because other tests expect a finished tween to equal its target with
        // no tolerance.
        EXPECT_EQ(ApplyEase(Ease(e), 0), 0.0f) << "ease " << e;
        EXPECT_EQ(ApplyEase(Ease(e), 1), 1.0f) << "ease " << e;
    }
}

TEST_F(TweenTest, ValueFollowsStartPlusDeltaTimesEase) {
    float a = 0, b = 0, c = 0;
    // The default is OutQuad: at a quarter of the way it gives 1 − 0.75² = 0.4375.
    TweenFloat([&] { return a; }, [&](float v) { a = v; }, 10, 1, nullptr);  // default ease
    Float(b, 10, 1).SetEase(Ease::InOutSine);
    Float(c, 10, 1).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    Frames(15);
    EXPECT_NEAR(a, 10 * 0.4375f, 1e-4f) << "out-quad at a quarter";
    EXPECT_NEAR(b, 10 * 0.14644661f, 1e-4f);
    EXPECT_NEAR(c, 10 * 0.15625f, 1e-4f) << "3s² − 2s³ at a quarter";
    // 15 + 45 frames make the full second, and the final values must be exactly 10 despite the
    // summed frame times.
    Frames(45);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(c, 10);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenFirstPlays) {
    auto& go = engine.CreateObject("Mover");
    // The delay of 0.5 s lasts 30 frames. The getter must not be used before that, or the change
    // made during the wait would be lost.
    TweenLocalPosition(go, {10, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(15);
    EXPECT_EQ(go.transform.localPosition.x, 0) << "waiting out its delay";
    go.transform.localPosition.x = 4;
    // 15 frames finish the delay and 30 play half of the tween: 4 + (10 − 4) × 0.5 = 7. A start
    // read at creation would give 5.
    Frames(15 + 30);
    EXPECT_NEAR(go.transform.localPosition.x, 7, 1e-4f) << "from 4, not from 0";
    Frames(30);
    EXPECT_EQ(go.transform.localPosition.x, 10);

    go.transform.localScale = Vec3::One();
    TweenScale(go, {3, 3, 3}, 1);
    go.transform.localScale = {2, 2, 2};  // after creation, before the first play
    // Half way the default ease has reached 0.75, so the scale is 2 + (3 − 2) × 0.75. A start read
    // at creation would give 1 + 2 × 0.75 = 2.5.
    Frames(30);
    EXPECT_NEAR(go.transform.localScale.x, 2 + 0.75f, 1e-4f);
}

TEST_F(TweenTest, EachKindDrivesItsProperty) {
    auto& parent = engine.CreateObject("Parent");
    parent.transform.localPosition = {10, 0, 0};
    auto& child = engine.CreateObject("Child", &parent);
    Color colour{1, 1, 1, 1};
    Vec2 anchored{0, 0};
    // The child starts at world x 10, under its parent. Half way to 20 is 15 in world space, which
    // is 5 in local space.
    TweenPosition(child, {20, 4, 0}, 0.5f).SetEase(Ease::Linear);
    TweenRotationZ(child, 90, 0.5f).SetEase(Ease::Linear);
    // Red starts at its target of 1 and must stay there, while green goes from 1 to 0 and stands
    // at 0.5 half way.
    TweenColor([&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 0, 0, 1}, 0.5f,
               &child)
        .SetEase(Ease::Linear);
    TweenAnchoredPosition([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2{-8, 6},
                          0.5f, &child)
        .SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(child.transform.Position().x, 15, 1e-4f);
    EXPECT_NEAR(child.transform.localPosition.x, 5, 1e-4f) << "world position, not local";
    EXPECT_NEAR(child.transform.RotationZ(), 45, 1e-3f);
    EXPECT_NEAR(colour.g, 0.5f, 1e-5f);
    EXPECT_NEAR(colour.r, 1, 1e-6f);
    EXPECT_NEAR(anchored.x, -4, 1e-4f);
    EXPECT_NEAR(anchored.y, 3, 1e-4f);
    Frames(15);
    EXPECT_EQ(child.transform.Position(), (Vec3{20, 4, 0}));
    EXPECT_EQ(colour, (Color{1, 0, 0, 1}));
    EXPECT_EQ(anchored, (Vec2{-8, 6}));
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnceAfterTheLast) {
    const struct {
        LoopType type;
        int loops;
        float delay;
        int frames;
        float expected;
    } cases[] = {
        {LoopType::Restart, 2, 0, 15, 0.25f}, {LoopType::Restart, 2, 0, 75, 0.25f},
        {LoopType::Restart, 2, 0, 150, 1},    {LoopType::Yoyo, 2, 0, 75, 0.75f},
        {LoopType::Yoyo, 2, 0, 150, 0},       {LoopType::Yoyo, 3, 0, 135, 0.25f},
        {LoopType::Yoyo, 3, 0, 200, 1},       {LoopType::Restart, 2, 0.5f, 105, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " yoyo "
                                        << (c.type == LoopType::Yoyo) << " frames " << c.frames);
        float x = 0;
        int done = 0;
        TweenHandle h =
            Float(x, 1, 1).SetLoops(c.loops, c.type).SetDelay(c.delay).OnComplete([&] { ++done; });
        // The frame on which the last loop ends, for example (0.5 + 2) × 60 = 150. Rounding guards
        // against a float product that falls just below the whole number.
        const int end = int(std::lround((c.delay + c.loops) * 60));
        for (int f = 1; f <= c.frames; ++f) {
            Frames(1);
            // Checked after every frame, so a callback that comes early, late or twice fails at
            // the frame where it happens.
            EXPECT_EQ(done, f >= end ? 1 : 0) << "frame " << f;
        }
        EXPECT_NEAR(x, c.expected, 1e-4f);
        if (c.frames >= end) {
            EXPECT_EQ(x, c.expected) << "ends exactly";
        }
        // Some cases stop before the tween ends. Left running, it would write into x and done
        // after this round's locals are gone.
        h.Kill();
    }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    float x = 0;
    int done = 0;
    TweenHandle h = Float(x, 1, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++done; });
    // 615 frames are 10.25 s. Ten loops end back at 0, and the eleventh runs forward to 0.25.
    Frames(60 * 10 + 15);
    EXPECT_NEAR(x, 0.25f, 1e-3f);
    h.Complete();
    EXPECT_TRUE(h.IsActive()) << "an endless tween cannot be completed";
    // There is no end to jump to, so Kill(true) acts here like a plain Kill: the value stays and
    // the callback does not run.
    h.Kill(true);
    EXPECT_FALSE(h.IsActive());
    EXPECT_NEAR(x, 0.25f, 1e-3f) << "stopped where it was";
    EXPECT_EQ(done, 0);
}

// ---- kill, complete, handles -------------------------------------------------------------------

TEST_F(TweenTest, KillFreezesKillCompletingJumpsToTheEndAndCallbacksRunOnce) {
    float frozen = 0, jumped = 0, completed = 0, natural = 0, early = 5;
    int nFrozen = 0, nKilled = 0, nCompleted = 0, nNatural = 0, nEarly = 0;
    TweenHandle a = Float(frozen, 10, 1).OnComplete([&] { ++nFrozen; });
    TweenHandle b = Float(jumped, 10, 1).OnComplete([&] { ++nKilled; });
    TweenHandle c = Float(completed, 10, 1).OnComplete([&] { ++nCompleted; });
    TweenHandle d = Float(natural, 10, 1).OnComplete([&] { ++nNatural; });
    TweenHandle e = Float(early, 10, 1).OnComplete([&] { ++nEarly; });
    early = 6;
    e.Kill(true);  // before it ever played: reads its start, then jumps
    EXPECT_EQ(early, 10);
    EXPECT_EQ(nEarly, 1);

    Frames(30);
    a.Kill();
    b.Kill(true);
    c.Complete();
    EXPECT_NEAR(frozen, 5, 1e-4f);
    EXPECT_EQ(jumped, 10);
    EXPECT_EQ(completed, 10);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(c.IsActive());
    EXPECT_TRUE(d.IsPlaying());

    // Repeats on ended tweens are harmless.
    for (TweenHandle* h : {&a, &b, &c, &e}) {
        h->Kill(true);
        h->Complete();
        h->Kill();
    }
    // 30 + 40 frames take d past its 60, so it finishes by itself. The Kill(true) after that must
    // not run its callback a second time.
    Frames(40);
    EXPECT_NEAR(frozen, 5, 1e-4f);
    EXPECT_EQ(natural, 10);
    EXPECT_FALSE(d.IsActive());
    d.Kill(true);
    EXPECT_EQ(nFrozen, 0);
    EXPECT_EQ(nKilled, 1);
    EXPECT_EQ(nCompleted, 1);
    EXPECT_EQ(nNatural, 1);
    EXPECT_EQ(nEarly, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // The handle of an ended tween resolves to null, so a caller has to check before using the
    // pointer.
    EXPECT_EQ(a.Get(), nullptr);

    // A handle that was never assigned accepts the same calls and does nothing.
    TweenHandle none;
    none.Kill(true);
    EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, CompletingFromItsOwnCallbackDoesNotRepeatIt) {
    float x = 0;
    int n = 0;
    TweenHandle h;
    // The callback captures h by reference and runs only once frames advance, so h already refers
    // to this tween by then. The tween has to count as completed before its callback is called,
    // otherwise Complete inside it would recurse.
    h = Float(x, 1, 0.25f).OnComplete([&] {
        ++n;
        h.Complete();
        h.Kill(true);
    });
    Frames(30);
    h.Complete();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(x, 1);
}

TEST_F(TweenTest, ZeroDurationFinishesInTheFirstTweenPhase) {
    float x = 0;
    int n = 0;
    Float(x, 3, 0).OnComplete([&] { ++n; });
    // Creating the tween writes nothing, even with no time to wait. The value and the callback
    // come with the first frame.
    EXPECT_EQ(x, 0);
    Frames(1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(n, 1);
}

TEST_F(TweenTest, PauseHoldsTheValueUntilPlay) {
    float x = 0;
    TweenHandle h = Float(x, 1, 1);
    Frames(15);
    h.Get()->Pause();
    Frames(30);
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_NEAR(x, 0.25f, 1e-4f);
    // Paused frames do not count: 15 played, 30 held and 15 played make 30 of 60, which is 0.5.
    h.Get()->Play();
    Frames(15);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, KillTweensOfTargetTakesOnlyThatObjectsTweens) {
    auto& a = engine.CreateObject("A");
    auto& b = engine.CreateObject("B");
    auto* holder = a.AddComponent<Holder>();
    int done = 0;
    auto count = [&] { ++done; };
    TweenScale(a, {2, 2, 2}, 1).OnComplete(count);
    TweenLocalPosition(a, {5, 0, 0}, 1).OnComplete(count);
    Float(holder->value, 7, 1, holder).OnComplete(count);  // bound to a component of A
    float seqValue = 0;
    // Only the second item belongs to A, and after 30 frames the timeline is still in the first.
    // Killing A's tweens therefore has to find the nested one and finish the whole sequence.
    TweenHandle seq =
        CreateSequence().Append(Float(seqValue, 1, 1)).Append(TweenRotationZ(a, 30, 1));
    TweenHandle other = TweenScale(b, {3, 3, 3}, 1);
    Frames(30);
    EXPECT_TRUE(tweens.IsTweening(a));
    // Four are the scale, the position, the float bound to A's component, and the sequence counted
    // once. Only the first three carry the counting callback, so done is 3.
    EXPECT_EQ(tweens.KillTweensOf(a, true), 4);
    EXPECT_EQ(a.transform.localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(a.transform.localPosition, (Vec3{5, 0, 0}));
    EXPECT_EQ(holder->value, 7);
    EXPECT_EQ(a.transform.localRotationZ, 30) << "the sequence holding A's tween completed";
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(tweens.IsTweening(a));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(other.IsActive());
    const float bScale = b.transform.localScale.x;
    EXPECT_GT(bScale, 1);
    EXPECT_LT(bScale, 3);
    EXPECT_EQ(tweens.KillTweensOf(b), 1);
    Frames(10);
    EXPECT_EQ(b.transform.localScale.x, bScale) << "killed without completing: frozen";
    EXPECT_EQ(tweens.KillTweensOf(b), 0);
}

// A new tween does not replace an older one on the same value. Each writes once per frame until
// its own end, so the last 30 frames belong to the second alone and x ends at −10.
TEST_F(TweenTest, TwoTweensOnOnePropertyBothRun) {
    float x = 0;
    int writesA = 0, writesB = 0, doneA = 0, doneB = 0;
    TweenFloat([&] { return x; },
               [&](float v) {
                   x = v;
                   ++writesA;
               },
               10, 0.5f, nullptr)
        .OnComplete([&] { ++doneA; });
    TweenFloat([&] { return x; },
               [&](float v) {
                   x = v;
                   ++writesB;
               },
               -10, 1, nullptr)
        .OnComplete([&] { ++doneB; });
    Frames(20);
    EXPECT_EQ(writesA, 20);
    EXPECT_EQ(writesB, 20);
    EXPECT_EQ(tweens.ActiveCount(), 2u);
    Frames(10);
    EXPECT_EQ(doneA, 1);
    EXPECT_EQ(doneB, 0);
    Frames(30);
    EXPECT_EQ(writesA, 30);
    EXPECT_EQ(writesB, 60);
    EXPECT_EQ(doneB, 1);
    EXPECT_EQ(x, -10);
}

// ---- life of the target ------------------------------------------------------------------------

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    auto& go = engine.CreateObject("Doomed");
    auto* holder = go.AddComponent<Holder>();
    auto& survivor = engine.CreateObject("Survivor");
    int callbacks = 0;
    TweenHandle scale = TweenScale(go, {2, 2, 2}, 1).OnComplete([&] { ++callbacks; });
    // The setter writes into the component: touching it after its death is a use after free.
    TweenHandle value = TweenFloat([holder] { return holder->value; },
                                   [holder](float v) { holder->value = v; }, 9, 1, holder)
                            .OnComplete([&] { ++callbacks; });
    TweenHandle seq = CreateSequence()
                          .Append(TweenPosition(go, {3, 0, 0}, 0.5f))
                          .AppendCallback([&] { ++callbacks; })
                          .OnComplete([&] { ++callbacks; });
    // Still waiting out its delay when the object dies, which covers a tween that has not read its
    // start yet.
    TweenHandle delayed =
        TweenScale(go, {5, 5, 5}, 0.2f).SetDelay(2).OnComplete([&] { ++callbacks; });
    TweenHandle other = TweenScale(survivor, {2, 2, 2}, 1);
    // The 0.5 s position item needs 30 frames, so after 10 the sequence has not reached its
    // callback.
    Frames(10);
    engine.Destroy(&go);
    Frames(1);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(delayed.IsActive());
    // Completing through a stale handle must neither write to the dead object nor run a callback.
    scale.Kill(true);
    seq.Kill(true);
    // Long enough for the delayed tween's 2.2 s (132 frames), had it survived, and for the
    // survivor's 1 s.
    Frames(200);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(survivor.transform.localScale, (Vec3{2, 2, 2}));
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyHookMayFinishItsTweens) {
    auto& go = engine.CreateObject("Panel");
    auto* holder = go.AddComponent<Holder>();
    float shown = 0;
    int done = 0;
    // The hook runs before the engine drops the object's tweens silently, so completing them here
    // still writes their targets and runs the callback. After 10 frames shown is only about 1/6,
    // so the 1 expected below comes from this call.
    holder->onDestroy = [&](Holder& h) { tweens.KillTweensOf(h.gameObject(), true); };
    Float(shown, 1, 1, holder).OnComplete([&] { ++done; });
    TweenScale(go, {0, 0, 0}, 1);
    Frames(10);
    engine.Destroy(&go);
    Frames(2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    float scaled = 0, unscaled = 0, delayed = 0;
    Float(scaled, 1, 1);
    Float(unscaled, 1, 1).SetUpdate(true);
    // The delay runs on scaled time as well. After time resumes, 30 frames cover 0.25 s of delay
    // and 0.25 s of the 0.5 s tween, which gives 0.5.
    Float(delayed, 1, 0.5f).SetDelay(0.25f);
    engine.time.timeScale = 0;
    Frames(30);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(delayed, 0);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
    engine.time.timeScale = 1;
    Frames(30);
    EXPECT_NEAR(scaled, 0.5f, 1e-4f);
    EXPECT_NEAR(delayed, 0.5f, 1e-4f);
    EXPECT_EQ(unscaled, 1);
}

// ---- chaining ----------------------------------------------------------------------------------

TEST_F(TweenTest, SequencePlaysItemsOnOneTimeline) {
    auto& go = engine.CreateObject("Number");
    go.transform.localScale = {0, 0, 0};
    float alpha = 0;
    int punchDone = 0, callbackFrame = -1, doneFrame = -1, done = 0;
    Sequence& seq = CreateSequence();
    seq.Append(TweenScale(go, Vec3::One(), 0.2f))
        .Join(Float(alpha, 1, 0.1f))
        .Append(
            TweenPunchScale(go, {0.3f, 0.3f, 0.3f}, 0.15f, 10, 1).OnComplete([&] { ++punchDone; }))
        .AppendInterval(0.1f)
        .AppendCallback([&] { callbackFrame = int(engine.time.frameCount); })
        .OnComplete([&] {
            ++done;
            doneFrame = int(engine.time.frameCount);
        });
    // The float durations are widened before they are added, as a sum made in float would not
    // match exactly.
    EXPECT_DOUBLE_EQ(seq.Duration(), double(0.2f) + double(0.15f) + double(0.1f));
    const int startFrame = int(engine.time.frameCount);
    Frames(6);
    EXPECT_EQ(alpha, 1) << "joined: ran beside the scale";
    EXPECT_NEAR(go.transform.localScale.x, 0.75f, 1e-4f);
    Frames(6);
    EXPECT_NEAR(go.transform.localScale.x, 1, 1e-4f);
    float peak = 0;
    // The punch has two segments of 0.05 s and 0.1 s, so it peaks after 3 of these 9 frames at 1 +
    // 0.3 and is back at 1 after the ninth.
    for (int i = 0; i < 9; ++i) {
        Frames(1);
        peak = std::max(peak, go.transform.localScale.x);
    }
    EXPECT_NEAR(peak, 1.3f, 1e-3f) << "the punch read its start (1) when the timeline reached it";
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 1);
    EXPECT_EQ(punchDone, 1);
    Frames(10);
    EXPECT_EQ(callbackFrame - startFrame, 27);
    // The callback sits at the very end of the timeline, so it and the completion fall in the same
    // frame.
    EXPECT_EQ(doneFrame, callbackFrame);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(punchDone, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceLoops) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(type == LoopType::Yoyo ? "yoyo" : "restart");
        float x = 0;
        int calls = 0, done = 0;
        CreateSequence()
            .Append(Float(x, 1, 0.5f))
            .AppendCallback([&] { ++calls; })
            .SetLoops(2, type)
            .OnComplete([&] { ++done; });
        // 45 frames are half way through the second loop, where restart and yoyo both give 0.5.
        Frames(45);
        EXPECT_NEAR(x, 0.5f, 1e-4f);
        EXPECT_EQ(calls, 1);
        // 65 frames pass the end of both loops, so the sequence is done before x and the counters
        // go out of scope. The yoyo's way back does not call the callback again, which leaves its
        // count at 1.
        Frames(20);
        EXPECT_EQ(x, type == LoopType::Yoyo ? 0 : 1);
        EXPECT_EQ(calls, type == LoopType::Yoyo ? 1 : 2);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenTest, PlayingTweensCannotJoinASequence) {
    float x = 0;
    Tween& running = Float(x, 1, 1);
    Frames(1);
    engine.log.echoToStderr = false;
    // A tween that has already played a frame is refused: the sequence stays empty with duration
    // 0, and the tween keeps its own clock and ends after 1 + 59 frames.
    Sequence& seq = CreateSequence().Append(running);
    EXPECT_EQ(seq.Duration(), 0);
    EXPECT_FALSE(running.IsNested());
    Frames(59);
    EXPECT_EQ(x, 1) << "still runs on its own";
}

TEST_F(TweenTest, CompletionCallbacksChainTweens) {
    auto& go = engine.CreateObject("Icon");
    TweenHandle swell, settle;
    int settled = 0;
    // Complete runs this callback before it returns, so settle is already active on the next line
    // of the test. It reads its start when it first plays, after swell has written 1.2.
    swell = TweenScale(go, {1.2f, 1.2f, 1.2f}, 0.1f).OnComplete([&] {
        settle = TweenScale(go, Vec3::One(), 0.1f).OnComplete([&] { ++settled; });
    });
    Frames(2);
    swell.Complete();
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 1.2f) << "completing runs the chain at once";
    EXPECT_TRUE(settle.IsActive());
    // One frame is 1/6 of the settle: 1.2 − 0.2 × (1 − (5/6)²) ≈ 1.139, between the two bounds.
    Frames(1);
    EXPECT_LT(go.transform.localScale.x, 1.2f) << "the settle starts from the peak";
    EXPECT_GT(go.transform.localScale.x, 1.1f);
    Frames(10);
    EXPECT_EQ(go.transform.localScale, Vec3::One());
    EXPECT_EQ(settled, 1);
}

}  // namespace

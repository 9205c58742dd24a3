/*
 * Exercises curve evaluation, key insertion and the curve's JSON form. Evaluation runs as
 * parameterised tests over a table of curves, times and expected values, where a segment is a
 * cubic between two keys unless a tangent is infinite. The data tests go through Holder and Load,
 * which read JSON text with an Archive; the round trip then saves with the same Serialize and
 * loads its own output again. Rejected input is checked by the file, object and field carried in
 * the ContentError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Curve.hpp"

using namespace engine;

namespace {

constexpr float kInf = AnimationCurve::kStepTangent;

// The name serves as failure text and, with punctuation replaced, as the test's name, so two rows
// must still differ after that replacement.
struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float t;
    float expected;
};

// The flat-tangent cubic for progress s from 0 to 1. Smooth(0.25) is 0.1875 - 0.03125 = 0.15625,
// so the scaled ease from 2 to 6 expects 2.625 a quarter of the way through.
float Smooth(float s) {
    return 3 * s * s - 2 * s * s * s;
}

// Keys (0,0) leaving with slope 2 and (1,0) arriving flat: v = (s³ − 2s² + s)·2.
const AnimationCurve kBump({{0, 0, 0, 2}, {1, 0, 0, 0}});
// Arriving at (2,1) with slope 4 from a flat (0,0): v = (−2s³ + 3s²) + (s³ − s²)·2·4.
const AnimationCurve kArrive({{0, 0, 0, 0}, {2, 1, 4, 0}});
// Keys are time, value, in tangent, out tangent. The first segment holds 1 until the key at time 1
// takes over with 5; the second is flat at both ends, so its midpoint is 4.
const AnimationCurve kStepOut({{0, 1, 0, kInf}, {1, 5, 0, 0}, {2, 3, 0, 0}});
const AnimationCurve kStepIn({{0, 1, 0, 0}, {1, 5, -kInf, 0}});

// The named curves must stay defined above this table, because it copies them while the file's
// globals are initialised from top to bottom.
const CurveCase kCases[] = {
    {"no keys", AnimationCurve(), 0.5f, 0},
    {"no keys far out", AnimationCurve(), -100, 0},
    {"one key before", AnimationCurve({{2, 7, 1, 1}}), -3, 7},
    {"one key on", AnimationCurve({{2, 7, 1, 1}}), 2, 7},
    {"one key after", AnimationCurve({{2, 7, 1, 1}}), 9, 7},
    {"ease in-out at 0", AnimationCurve::EaseInOut(0, 0, 1, 1), 0, 0},
    {"ease in-out at .25", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, Smooth(0.25f)},
    {"ease in-out at .5", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
    {"ease in-out at .9", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.9f, Smooth(0.9f)},
    {"ease in-out at 1", AnimationCurve::EaseInOut(0, 0, 1, 1), 1, 1},
    {"ease in-out scaled", AnimationCurve::EaseInOut(1, 2, 3, 6), 1.5f, 2 + 4 * Smooth(0.25f)},
    {"held before first key", AnimationCurve::EaseInOut(1, 2, 3, 6), 0, 2},
    {"held after last key", AnimationCurve::EaseInOut(1, 2, 3, 6), 40, 6},
    {"linear", AnimationCurve::Linear(0, 1, 4, 9), 1, 3},
    {"linear past its end", AnimationCurve::Linear(0, 1, 4, 9), 5, 9},
    {"out tangent", kBump, 0.5f, 0.25f},
    {"out tangent near start", kBump, 0.1f, (0.001f - 0.02f + 0.1f) * 2},
    {"in tangent", kArrive, 1, 0.5f + (0.125f - 0.25f) * 8},
    {"infinite out tangent holds", kStepOut, 0.99f, 1},
    {"step lands on the next key", kStepOut, 1, 5},
    {"after the step it is smooth", kStepOut, 1.5f, 4},
    {"infinite in tangent holds too", kStepIn, 0.5f, 1},
};

class CurveCaseTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveCaseTest, Evaluates) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CurveCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names:
                             // "ease in-out at .25" becomes "ease_in_out_at__25".
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The constructor sorts keys given out of order, and AddKey returns the index where the key
// landed: time 1 goes between 0 and 2, giving 1. With flat tangents, halfway from 20 to 30 is 25.
TEST(CurveTest, KeysStayInTimeOrder) {
    AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(c.keys().front().time, 0);
    EXPECT_EQ(c.AddKey({1, 10, 0, 0}), 1u);
    EXPECT_EQ(c.AddKey({3, 30, 0, 0}), 3u);
    EXPECT_EQ(c.length(), 4u);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(3), 30);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 25);
}

struct Holder {
    AnimationCurve curve;
    void Serialize(Archive& a) { a("curve", curve); }
};

// The names passed here are the ones the rejection test expects back in the error. The fixups are
// collected but not run.
Holder Load(const char* text) {
    const Json j = Json::parse(text);
    std::vector<std::function<void(const ReferenceResolver&)>> fixups;
    Archive a = Archive::ForLoad(j, "curves.json", "Panel", &fixups);
    Holder h;
    h.Serialize(a);
    return h;
}

TEST(CurveTest, LoadsFromDataAndSavesBack) {
    // The two-number key shows that omitted tangents load as 0; saving writes all four numbers
    // out. These values are exact in binary, so the text comparison below doesn't hinge on
    // rounding.
    Holder h = Load(R"({"curve":{"keys":[[0,0,0,"inf"],[0.5,1],[1,0.25,-1.5,0]]}})");
    ASSERT_EQ(h.curve.length(), 3u);
    EXPECT_EQ(h.curve.keys()[0].outTangent, kInf);
    EXPECT_EQ(h.curve.keys()[1], (Keyframe{0.5f, 1, 0, 0}));
    EXPECT_EQ(h.curve.keys()[2].inTangent, -1.5f);
    EXPECT_EQ(h.curve.Evaluate(0.4f), 0) << "the infinite tangent steps";

    Json out = Json::object();
    Archive save = Archive::ForSave(out);
    h.Serialize(save);
    EXPECT_EQ(out.dump(),
              R"({"curve":{"keys":[[0.0,0.0,0.0,"inf"],[0.5,1.0,0.0,0.0],[1.0,0.25,-1.5,0.0]]}})");
    Holder again = Load(out.dump().c_str());
    EXPECT_EQ(again.curve, h.curve);
}

TEST(CurveTest, RejectsBadDataNamingTheField) {
    // A wrong overall shape is blamed on "curve", a bad key on its index. "inf" is refused as a
    // time, and keys out of order are refused here rather than sorted, blaming the later one.
    const struct {
        const char* text;
        const char* field;
    } bad[] = {
        {R"({"curve":[[0,0]]})", "curve"},
        {R"({"curve":{}})", "curve"},
        {R"({"curve":{"keys":{}}})", "curve"},
        {R"({"curve":{"keys":[[0,0,0]]}})", "curve.keys[0]"},
        {R"({"curve":{"keys":[[0,0],[1,"x"]]}})", "curve.keys[1]"},
        {R"({"curve":{"keys":[["inf",0]]}})", "curve.keys[0]"},
        {R"({"curve":{"keys":[[0,0,0,"up"]]}})", "curve.keys[0]"},
        {R"({"curve":{"keys":[[1,0],[0.5,1]]}})", "curve.keys[1]"},
    };
    for (const auto& b : bad) {
        try {
            Load(b.text);
            ADD_FAILURE() << "accepted " << b.text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "curves.json") << b.text;
            EXPECT_EQ(e.object, "Panel") << b.text;
            EXPECT_EQ(e.field, b.field) << b.text;
        }
    }
}

}  // namespace

/*
 * Checks skeleton playback at three levels: bare animation states fed fixed or random time steps,
 * bare skeletons given skins, and a component built from a template in a running engine. The state
 * and skin tests share one JSON skeleton, and handlers subscribed to a state collect its events
 * and completions for comparison with the expected order. The component tests write their files
 * into a temporary folder, instantiate the template and advance frames. Expected results are
 * worked out by hand, or by a plain scan in the random-step test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TestFolder.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/anim/AnimationModule.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

using namespace engine;

namespace {

// The walk's events are listed out of time order, so tests that expect start, mid, end also prove
// that loading sorts them. The gaps matter to the skin tests: the cape has no setup attachment,
// the default skin has no weapon, and gold and iron have no body.
const char* kHero = R"({
  "slots": [{"name": "body", "attachment": "body"}, {"name": "hat", "attachment": "hat"},
            {"name": "weapon", "attachment": "weapon"}, {"name": "cape"}],
  "skins": {"default": {"body": "body_base", "hat": "hat_base"},
            "gold": {"hat": "hat_gold", "weapon": "sword_gold"},
            "iron": {"hat": "hat_iron", "weapon": "sword_iron"}},
  "animations": {
    "walk": {"duration": 1, "events": [{"name": "end", "time": 1}, {"name": "start", "time": 0},
                                       {"name": "mid", "time": 0.5}]},
    "attack": {"duration": 0.5, "events": [{"name": "shot", "time": 0.3}]},
    "idle": {"duration": 2},
    "pose": {"duration": 0, "events": [{"name": "posed", "time": 0}]}}})";

std::shared_ptr<const SkeletonData> Hero() {
    return SkeletonData::FromJson(Json::parse(kHero), "animations/skeletons/Hero.json");
}

// One log line per event ("shot") and per completion ("complete 0 walk").
struct Recorder {
    // Both handlers capture this, so a Recorder has to stay at the address where it was built. The
    // log is declared before the subscriptions, so it exists before a handler can run and is
    // destroyed after them.
    explicit Recorder(SkeletonAnimationState& s)
        : onEvent(s.event.Subscribe([this](const std::string& n) { log.push_back(n); })),
          onComplete(s.complete.Subscribe([this](int track, const std::string& a) {
              log.push_back("complete " + std::to_string(track) + " " + a);
          })) {}
    std::vector<std::string> log;
    Subscription onEvent, onComplete;
};

// The state tests below run with no engine and log through whatever engine is current.
TEST(SkeletonStateTest, NoEngineIsCurrentOnceTheLastOneIsGone) {
    {
        // The scope is declared after the engine, so it ends first, while the engine it refers to
        // still exists.
        Engine e;
        Engine::Scope scope(e);
    }
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
}

// An update covers the time after the old position up to and including the new one. For the
// looping walk, 0.75 + 0.75 ends at 1.5: the second update passes the end at 1, completes, fires
// start again at 1 and still includes mid, which lies exactly at 1.5.
TEST(SkeletonStateTest, EventsSplitAtLoopWrapsAndCompleteFiresPerLoopOrOnce) {
    using Log = std::vector<std::string>;
    const std::string C = "complete 0 ";
    struct Case {
        const char* animation;
        bool loop;
        std::vector<float> updates;
        std::vector<Log> expected;  // per update
        // Position within the animation, not the total played: looping wraps it (3.2 s of the 1 s
        // walk gives 0.2), playing once holds it at the duration (2.5 s gives 1).
        float animationTimeAfter;
    };
    const Case cases[] = {
        {"walk",
         true,
         {0.75f, 0.75f},
         {{"start", "mid"}, {"end", C + "walk", "start", "mid"}},
         0.5f},
        {"walk", false, {0.75f, 0.75f, 1.0f}, {{"start", "mid"}, {"end", C + "walk"}, {}}, 1.0f},
        {"walk",
         true,
         {3.2f},
         {{"start", "mid", "end", C + "walk", "start", "mid", "end", C + "walk", "start", "mid",
           "end", C + "walk", "start"}},
         0.2f},
        {"attack", false, {0.25f, 0.25f}, {{}, {"shot", C + "attack"}}, 0.5f},
        {"attack", true, {0.3f, 0.3f, 0.3f}, {{"shot"}, {C + "attack"}, {"shot"}}, 0.4f},
        // A zero-length loop would end endlessly; it plays once.
        {"pose", true, {0.1f, 0.1f}, {{"posed", C + "pose"}, {}}, 0.0f},
        // No events at all: steps inside a loop only move the clock, yet each end still counts.
        {"idle", true, {0.75f, 0.75f, 0.75f, 2.0f}, {{}, {}, {C + "idle"}, {C + "idle"}}, 0.25f},
        {"idle", false, {1.5f, 0.5f, 0.5f}, {{}, {C + "idle"}, {}}, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + (c.loop ? " looping" : " once"));
        SkeletonAnimationState state;
        state.SetData(Hero());
        Recorder rec(state);
        ASSERT_NE(state.SetAnimation(0, c.animation, c.loop), nullptr);
        for (size_t u = 0; u < c.updates.size(); ++u) {
            // Clearing here ties each entry to the step that fired it; a single log for the whole
            // run would hide an event that came a step early or late.
            rec.log.clear();
            state.Update(c.updates[u]);
            EXPECT_EQ(rec.log, c.expected[u]) << "update " << u;
        }
        EXPECT_NEAR(state.GetCurrent(0)->AnimationTime(), c.animationTimeAfter, 1e-5f);
    }
}

// Frame-sized steps land on and around event times: every event still fires once per pass,
// none is skipped or doubled, whatever the step.
TEST(SkeletonStateTest, FrameSizedStepsFireEachEventOncePerLoop) {
    // The runs stop well between events, so rounding in the summed time cannot change the totals.
    // 136 frames are about 2.27 s of walk: start at 0, 1 and 2, mid at 0.5 and 1.5, end at 1 and
    // 2. 130 frames are about 2.17 s of attack: shots at 0.3, 0.8, 1.3 and 1.8, completions at
    // 0.5, 1, 1.5 and 2.
    struct Case {
        const char* animation;
        double step;
        int steps;
        std::map<std::string, int> expected;
    };
    // walk: 1 s with events at 0, 0.5 and 1; attack: 0.5 s with "shot" at 0.3.
    const Case cases[] = {
        {"walk", 1.0 / 60, 136, {{"start", 3}, {"mid", 2}, {"end", 2}, {"complete", 2}}},
        {"walk", 0.05, 45, {{"start", 3}, {"mid", 2}, {"end", 2}, {"complete", 2}}},
        {"walk", 0.25, 9, {{"start", 3}, {"mid", 2}, {"end", 2}, {"complete", 2}}},
        {"attack", 1.0 / 60, 130, {{"shot", 4}, {"complete", 4}}},
        {"attack", 0.1, 21, {{"shot", 4}, {"complete", 4}}},
        {"attack", 0.3, 7, {{"shot", 4}, {"complete", 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " by " + std::to_string(c.step));
        SkeletonAnimationState state;
        state.SetData(Hero());
        std::map<std::string, int> counts;
        auto onEvent = state.event.Subscribe([&](const std::string& n) { ++counts[n]; });
        auto onComplete =
            state.complete.Subscribe([&](int, const std::string&) { ++counts["complete"]; });
        ASSERT_NE(state.SetAnimation(0, c.animation, true), nullptr);
        for (int i = 0; i < c.steps; ++i) state.Update(float(c.step));
        EXPECT_EQ(counts, c.expected);
    }
}

// Random steps (none, tiny, a frame, several loops), with the loop flag and the time scale
// changed on the way: every event and end fires exactly where a plain scan of each step's
// (from, to] over every loop puts it, however the quiet steps in between skip the work.
TEST(SkeletonStateTest, RandomStepsFireWhatAScanOfEachStepFinds) {
    // The fixed seed makes a failing step reproducible.
    std::mt19937 rng(2026);
    for (const char* name : {"walk", "attack", "idle"}) {
        SCOPED_TRACE(name);
        const auto data = Hero();
        SkeletonAnimationState state;
        state.SetData(data);
        Recorder got(state);
        TrackEntry* e = state.SetAnimation(0, name, true);
        ASSERT_NE(e, nullptr);
        const SkeletonAnimationData& anim = *data->FindAnimation(name);
        const double d = anim.duration;
        std::vector<std::string> want;
        // Only the first step includes its own start time. Without this the scan would miss start
        // at 0, since later intervals leave out their lower bound.
        bool first = true;
        for (int i = 0; i < 3000; ++i) {
            const int pick = int(rng() % 100);
            // About 3 steps in 100 flip looping and 2 set the time scale to 0, 0.75 or 1.5, so a
            // setting usually holds for many steps.
            if (pick < 3) e->loop = !e->loop;
            if (pick >= 3 && pick < 5) e->timeScale = float(rng() % 3) * 0.75f;
            const int kind = int(rng() % 10);
            const float step = kind == 0   ? 0.0f
                               : kind == 1 ? 1e-6f
                               : kind == 2 ? float(rng() % 300) / 100.0f
                                           : 1.0f / 60;
            // The track time is compared with this value for exact equality, so the step is
            // widened to double before it is multiplied. A float product could round differently
            // and put an event on the other side of the boundary.
            const double from = e->trackTime();
            const double to = from + double(step) * std::max(0.0f, e->timeScale);
            auto in = [&](double t) { return (first ? t >= from : t > from) && t <= to; };
            if (e->loop && d > 0) {
                // From 0.75 to 1.5 in the looping walk, k takes 0 and 1: pass 0 gives end and the
                // completion at 1, pass 1 gives start at 1 and mid at 1.5. An event at the
                // duration thus comes before the completion, which comes before the next pass's
                // event at 0.
                for (double k = std::floor(from / d); k <= std::floor(to / d); k += 1) {
                    for (const auto& ev : anim.events)
                        if (in(k * d + ev.time)) want.push_back(ev.name);
                    if (const double end = (k + 1) * d; end > from && end <= to)
                        want.push_back(std::string("complete 0 ") + name);
                }
            } else {
                for (const auto& ev : anim.events)
                    if (in(ev.time)) want.push_back(ev.name);
                // Without looping the end lies at the duration in track time, so an entry whose
                // looping is switched off in a later pass is already beyond it and no longer
                // completes.
                if (in(d)) want.push_back(std::string("complete 0 ") + name);
            }
            first = false;
            state.Update(step);
            ASSERT_EQ(e->trackTime(), to) << i;
            // Neither log is cleared, so the whole history is compared and the run stops at the
            // first step that differs.
            ASSERT_EQ(got.log, want) << "step " << i << " from " << from << " to " << to;
        }
        // Guards against a run in which hardly anything was due and the two logs agreed for that
        // reason.
        EXPECT_GT(want.size(), 20u);
    }
}

TEST(SkeletonStateTest, TimeScaleOfTheEntryAndTracksAreIndependent) {
    SkeletonAnimationState state;
    state.SetData(Hero());
    Recorder rec(state);
    TrackEntry* walk = state.SetAnimation(0, "walk", true);
    TrackEntry* attack = state.SetAnimation(1, "attack", false);
    // At scales 2 and 0.5 the first 0.3 s moves the walk to 0.6 and the attack to 0.15; the next
    // 0.4 s moves them to 1.4 and 0.35. The walk's second mid at 1.5 is still ahead, while the
    // shot at 0.3 has been passed.
    walk->timeScale = 2;
    attack->timeScale = 0.5f;
    state.Update(0.3f);
    EXPECT_NEAR(walk->trackTime(), 0.6, 1e-6);
    EXPECT_NEAR(attack->trackTime(), 0.15, 1e-6);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"start", "mid"}));
    rec.log.clear();
    state.Update(0.4f);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"end", "complete 0 walk", "start", "shot"}))
        << "track 0, then track 1";
    walk->timeScale = 0;
    state.Update(5);
    EXPECT_NEAR(walk->trackTime(), 1.4, 1e-6) << "time scale 0 holds the track";
    // kMaxTracks itself is already out of range. This and an unknown name both return null and do
    // not throw.
    EXPECT_EQ(state.SetAnimation(SkeletonAnimationState::kMaxTracks, "walk", true), nullptr);
    EXPECT_EQ(state.SetAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(state.GetCurrent(0), walk) << "a refused animation leaves the track alone";
}

TEST(SkeletonStateTest, HandlerThatReplacesTheEntryStopsItsRemainingEvents) {
    SkeletonAnimationState state;
    state.SetData(Hero());
    std::vector<std::string> log;
    auto onEvent = state.event.Subscribe([&](const std::string& n) {
        log.push_back(n);
        if (n == "mid") state.SetAnimation(0, "attack", false);
    });
    auto onComplete = state.complete.Subscribe(
        [&](int, const std::string& a) { log.push_back("complete " + a); });
    state.SetAnimation(0, "walk", true);
    // Three seconds would carry the walk through three passes, but the handler swaps the entry at
    // mid, so end and the completion are dropped. The unused 2.5 s do not go to the attack: it
    // waits at 0 until the next update, whose 0.5 s reaches both its shot and its end.
    state.Update(3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "mid"}));
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "attack");
    state.Update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "mid", "shot", "complete attack"}))
        << "the new entry starts from its beginning at the next update";
}

TEST(SkeletonStateTest, QueuedAnimationBeginsWhenThePreviousReachesItsDelay) {
    struct Case {
        float delay;
        std::vector<std::string> log;
        const char* current;
        double trackTime;
    };
    // The attack lasts 0.5 s and the update 0.6 s. A positive delay counts from the attack's
    // start, 0 means its end, and a negative one counts back from its end: -0.1 begins the walk at
    // 0.4 and leaves it 0.2 s in. With 0.7 the walk is still waiting, and the attack's track time
    // runs on past its duration to 0.6.
    const Case cases[] = {
        {0, {"shot", "complete 0 attack"}, "walk", 0.1},  // at the end of the attack
        {0.2f, {}, "walk", 0.4},                          // before the shot
        {-0.1f, {"shot"}, "walk", 0.2},                   // 0.1 s before the end
        {0.7f, {"shot", "complete 0 attack"}, "attack", 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay));
        SkeletonAnimationState state;
        state.SetData(Hero());
        Recorder rec(state);
        state.SetAnimation(0, "attack", false);
        state.AddAnimation(0, "walk", true, c.delay);
        state.Update(0.6f);
        // The walk's own first events (start at 0) are part of the log when it began.
        std::vector<std::string> expected = c.log;
        // The walk is at most 0.4 s in, so start is its only event due; mid comes at 0.5.
        if (std::string(c.current) == "walk") expected.push_back("start");
        EXPECT_EQ(rec.log, expected);
        EXPECT_EQ(state.GetCurrent(0)->animationName(), c.current);
        EXPECT_NEAR(state.GetCurrent(0)->trackTime(), c.trackTime, 1e-6);
    }
}

TEST(SkeletonTest, CombinedSkinLaterSkinsOverrideAndSetupPoseApplies) {
    Skeleton skeleton;
    auto data = Hero();
    skeleton.SetData(data);
    EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_base") << "no skin: the default skin serves";
    EXPECT_EQ(skeleton.GetAttachment("weapon"), "");
    EXPECT_EQ(skeleton.GetAttachment("cape"), "") << "no setup placeholder, nothing shown";
    EXPECT_EQ(skeleton.GetAttachment("tail"), "");

    struct Case {
        std::vector<const char*> added;
        const char* hat;
        const char* weapon;
    };
    // A later skin overrides only the placeholders it fills: gold then default gives the base hat
    // but keeps the gold sword, because default has no weapon.
    const Case cases[] = {
        {{"default", "gold", "iron"}, "hat_iron", "sword_iron"},
        {{"default", "iron", "gold"}, "hat_gold", "sword_gold"},
        {{"gold", "default"}, "hat_base", "sword_gold"},
        {{"default"}, "hat_base", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("last added ") + c.added.back());
        skeleton.SetData(data);
        // The skin is shown with the default attachments first, then emptied and refilled in
        // place, so the skeleton is handed the same object with other contents. The slots pick
        // those up only when the setup pose is applied.
        auto combined = std::make_shared<Skin>("combinedSkin");
        combined->AddSkin(*data->FindSkin("default"));
        skeleton.SetSkin(combined);
        skeleton.SetSlotsToSetupPose();
        combined->Clear();
        for (const char* name : c.added) combined->AddSkin(*data->FindSkin(name));
        skeleton.SetSkin(combined);
        EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_base")
            << "setting the same skin again changes nothing before the setup-pose reset";
        skeleton.SetSlotsToSetupPose();
        EXPECT_EQ(skeleton.GetAttachment("hat"), c.hat);
        EXPECT_EQ(skeleton.GetAttachment("weapon"), c.weapon);
        EXPECT_EQ(skeleton.GetAttachment("body"), "body_base");
    }
}

TEST(SkeletonTest, NewSkinSwapsOnlyWhatTheOldSkinShowedUntilTheSetupPose) {
    Skeleton skeleton;
    auto data = Hero();
    skeleton.SetData(data);
    auto iron = std::make_shared<Skin>("combinedSkin");
    iron->AddSkin(*data->FindSkin("default"));
    iron->AddSkin(*data->FindSkin("iron"));
    skeleton.SetSkin(iron);
    EXPECT_EQ(skeleton.GetAttachment("weapon"), "sword_iron")
        << "with no skin before, every placeholder takes the new skin's attachment";
    EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_iron");

    auto plain = std::make_shared<Skin>("combinedSkin");
    plain->AddSkin(*data->FindSkin("default"));
    skeleton.SetSkin(plain);
    EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_base") << "the old skin's hat is swapped";
    EXPECT_EQ(skeleton.GetAttachment("weapon"), "sword_iron")
        << "the new skin has no weapon, so the old one stays attached";
    // The reset looks in the current skin and then in the default one. Neither has a weapon, so
    // the leftover sword goes.
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(skeleton.GetAttachment("weapon"), "");

    EXPECT_TRUE(skeleton.SetSkin("gold"));
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_gold");
    EXPECT_EQ(skeleton.GetAttachment("body"), "body_base") << "falls back to the default skin";
    // An unknown name is reported through the return value and leaves the current skin in place.
    EXPECT_FALSE(skeleton.SetSkin("silver"));
    EXPECT_EQ(skeleton.skin()->name(), "gold");
}

// Damaged skeleton data either loads or fails with a ContentError; whatever loads also plays.
TEST(SkeletonStateTest, DamagedDataNeverCrashesTheLoaderOrThePlayer) {
    const Json valid = Json::parse(kHero);
    // Wrong types, empty containers and awkward numbers, among them 1e40, which fits a double but
    // not a float. The text "hat" is a real slot name, so it can also land where it is valid.
    const Json replacements[] = {nullptr,
                                 0,
                                 -1,
                                 1e40,
                                 0.25,
                                 "x",
                                 "hat",
                                 true,
                                 Json::array(),
                                 Json::object(),
                                 Json::array({1, 2})};
    std::mt19937 rng(777);
    auto pick = [&] { return replacements[rng() % std::size(replacements)]; };
    int loaded = 0, rejected = 0;
    for (int round = 0; round < 1500; ++round) {
        Json doc = valid;
        Json* node = &doc;
        // At each level there is a one in five chance to stop, so the damage can hit the whole
        // document, a section or a single value. Scalars and empty containers end the descent, as
        // they have nothing below to pick.
        while ((node->is_object() || node->is_array()) && !node->empty() && rng() % 5 != 0) {
            auto it = node->begin();
            std::advance(it, rng() % node->size());
            node = &*it;
        }
        // A non-empty object loses one key half of the time, which covers missing fields;
        // otherwise the node itself is replaced. The key is copied because erasing invalidates the
        // iterator.
        if (node->is_object() && !node->empty() && rng() % 2) {
            auto it = node->begin();
            std::advance(it, rng() % node->size());
            const std::string key = it.key();
            node->erase(key);
        } else {
            *node = pick();
        }
        std::shared_ptr<const SkeletonData> data;
        // Only ContentError counts as a rejection; another exception type escapes the loop and
        // fails the test.
        try {
            data = SkeletonData::FromJson(doc, "animations/skeletons/Fuzz.json");
        } catch (const ContentError&) {
            ++rejected;
            continue;
        }
        ++loaded;
        SkeletonAnimationState state;
        state.SetData(data);
        Skeleton skeleton;
        skeleton.SetData(data);
        int track = 0;
        for (const auto& [name, anim] : data->animations)
            state.SetAnimation(track++ % 2, name, rng() % 2 == 0);
        for (const auto& [name, skin] : data->skins) {
            skeleton.SetSkin(skin);
            skeleton.SetSlotsToSetupPose();
        }
        // The last step is the hard one: 1e6 s is a million passes of a looping 1 s animation, and
        // the update must still finish.
        for (float dt : {0.0f, 0.1f, 3.7f, 1e6f}) state.Update(dt);
    }
    // Both outcomes have to occur often, otherwise the damage is too harsh or too mild for the
    // loop to prove much.
    EXPECT_GT(loaded, 50);
    EXPECT_GT(rejected, 50);
}

// The engine is constructed before SetUp runs, so its resource root is set there. Members are
// destroyed in reverse order, so the scope ends before its engine.
class SkeletonAnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = TestFolder("rr-skel");
        std::filesystem::create_directories(dir);
        engine.resources.root = dir;
        // Templates refer to components by type name, so SkeletonAnimation has to be registered
        // before one is instantiated.
        RegisterAnimationComponents(engine.registry);
        engine.scenes.CreateScene("Test");
        engine.log.echoToStderr = false;
        Write("animations/skeletons/Hero.json", kHero);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        // The temporary stream closes at the end of its statement, so the text is written out
        // before the caches are cleared. Both caches are dropped because tests rewrite the same
        // path, and a cached copy would bring back the earlier content.
        std::ofstream(dir / rel) << text;
        engine.resources.ClearCache();
        engine.Module<AnimationModule>().ClearCache();
    }
    std::filesystem::path dir;
    Engine engine;
    Engine::Scope scope{engine};
};

TEST_F(SkeletonAnimationTest, TemplateSetsUpSkinAndAnimationAndFramesAdvanceIt) {
    Write("templates/Hero.json", R"({"name": "Hero", "components": [
        {"type": "SkeletonAnimation", "skeletonData": "animations/skeletons/Hero",
         "initialSkin": "gold", "animationName": "walk", "loop": true, "timeScale": 0.5}]})");
    auto& hero = Prefab::Instantiate(engine, "templates/Hero");
    auto* s = hero.GetComponent<SkeletonAnimation>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->skeleton.GetAttachment("hat"), "hat_gold");
    ASSERT_NE(s->state.GetCurrent(0), nullptr);
    EXPECT_EQ(s->state.GetCurrent(0)->animationName(), "walk");
    std::vector<std::string> heard;
    // Instantiating has set the animation but no frame has run, so a subscription made now still
    // hears start at 0.
    auto sub = s->state.event.Subscribe([&](const std::string& n) { heard.push_back(n); });

    engine.RunFor(1.0, 0.1f);
    EXPECT_NEAR(s->state.GetCurrent(0)->trackTime(), 0.5, 1e-5) << "frame time x time scale";
    EXPECT_EQ(heard, (std::vector<std::string>{"start", "mid"}));
    hero.SetActive(false);
    engine.RunFor(1.0, 0.1f);
    hero.SetActive(true);
    EXPECT_NEAR(s->state.GetCurrent(0)->trackTime(), 0.5, 1e-5) << "an inactive one holds";

    engine.time.timeScale = 0;
    engine.RunFor(1.0, 0.1f);
    EXPECT_NEAR(s->state.GetCurrent(0)->trackTime(), 0.5, 1e-5) << "scaled time is frozen";
    // Unscaled time ignores the engine's time scale of 0 but not the component's own 0.5, so one
    // second adds 0.5 s.
    s->unscaledTime = true;
    engine.RunFor(1.0, 0.1f);
    EXPECT_NEAR(s->state.GetCurrent(0)->trackTime(), 1.0, 1e-5);
    EXPECT_EQ(Prefab::SaveComponent(*s, &hero)["currentAnimation"], "walk");
}

TEST_F(SkeletonAnimationTest, BadDataNamesFileObjectAndField) {
    struct Case {
        const char* skeleton;  // written to animations/skeletons/Bad.json; null: use `path`
        // Spliced in right after the skeletonData value, so it begins with a comma when it adds a
        // field.
        const char* component;
        const char* expected;
        // Cases without a skeleton of their own use the valid Hero file from SetUp, so the error
        // comes from the template's fields, or from the path when that names no skeleton.
        const char* path = "animations/skeletons/Hero";
    };
    const Case cases[] = {
        {R"({"bones": []})", "",
         R"(animations/skeletons/Bad.json: object "Bad": field "bones": is not a known field here)"},
        {R"({"slots": [{"name": "a"}, {"name": "a"}]})", "",
         R"(object "Bad": field "slots[1].name": slot "a" is declared twice)"},
        {R"({"skins": {"default": {"hat": "x"}}})", "",
         R"(object "skin default": field "hat": no slot "hat")"},
        {R"({"slots": [{"name": "hat"}], "skins": {"default": {"hat": 3}}})", "",
         R"(object "skin default": field "hat": expected text)"},
        {R"({"animations": {"walk": {"duration": -1}}})", "",
         R"(object "animation walk": field "duration": must not be negative)"},
        {R"({"animations": {"walk": {"duration": 1, "events": [{"name": "x", "time": 2}]}}})", "",
         R"(object "animation walk": field "events[0].time": must lie within the animation's duration)"},
        {R"({"animations": {"walk": {"duration": 1, "events": [{"time": 0.5}]}}})", "",
         R"(object "animation walk": field "events[0].name": is missing)"},
        {R"({"animations": )", "", "animations/skeletons/Bad.json: not valid JSON"},
        {R"({"animations": {"walk": {"duration": 1, "attachments": [{"slot": "hat"}]}}})", "",
         R"(object "animation walk": field "attachments[0].slot": no slot "hat")"},
        {R"({"slots": [{"name": "hat"}], "animations": {"walk": {"duration": 1,
            "attachments": [{"time": 1.5, "slot": "hat", "name": "x"}]}}})",
         "", R"(field "attachments[0].time": must lie within the animation's duration)"},
        {nullptr, R"(, "animationName": "fly")",
         R"(templates/Bad.json: object "Bad.SkeletonAnimation": field "animationName": no animation "fly")"},
        {nullptr, R"(, "initialSkin": "silver")",
         R"(object "Bad.SkeletonAnimation": field "initialSkin": no skin "silver")"},
        {nullptr, "",
         R"(object "Bad.SkeletonAnimation": field "skeletonData": no skeleton "animations/skeletons/Nope")",
         "animations/skeletons/Nope"},
    };
    for (const auto& c : cases) {
        const std::string data = c.skeleton ? "animations/skeletons/Bad" : c.path;
        if (c.skeleton) Write(data + ".json", c.skeleton);
        Write("templates/Bad.json", R"({"name": "Bad", "components": [{"type": "SkeletonAnimation",
            "skeletonData": ")" + data + "\"" +
                                        c.component + "}]}");
        try {
            Prefab::Instantiate(engine, "templates/Bad");
            ADD_FAILURE() << "accepted " << (c.skeleton ? c.skeleton : c.component);
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\nwanted: " << c.expected;
        }
        // A failed instantiation must not leave a half-built object behind in the scene.
        EXPECT_EQ(engine.Find("Bad"), nullptr);
    }
}

// What a slot shows: the skin's attachment until a playing animation's key for the slot is due;
// a higher track's key wins, an empty key hides the slot, and a replaced animation's keys stop.
TEST_F(SkeletonAnimationTest, AnimationAttachmentKeysOverrideTheSkinWhileTheyPlay) {
    // The fall's keys are listed in reverse time order, so seeing cracked before ruin also proves
    // they apply by time. The big skin has no flag, which then comes from the default skin.
    Write("animations/skeletons/Site.json", R"({
      "slots": [{"name": "body", "attachment": "body"}, {"name": "flag", "attachment": "flag"}],
      "skins": {"default": {"body": "house", "flag": "banner"}, "big": {"body": "house_big"}},
      "animations": {
        "closed": {"duration": 1, "attachments": [{"time": 0, "slot": "body", "name": "site"},
                                                  {"time": 0, "slot": "flag", "name": ""}]},
        "fall": {"duration": 1.5, "attachments": [{"time": 1, "slot": "body", "name": "ruin"},
                                                  {"time": 0.5, "slot": "body", "name": "cracked"}]},
        "idle": {"duration": 1}}})");
    Write("templates/Site.json", R"({"name": "Site", "components": [
        {"type": "SkeletonAnimation", "skeletonData": "animations/skeletons/Site",
         "animationName": "closed", "loop": true}]})");
    auto* s = Prefab::Instantiate(engine, "templates/Site").GetComponent<SkeletonAnimation>();
    ASSERT_NE(s, nullptr);
    auto shows = [&] { return s->ShownAttachment("body") + "|" + s->ShownAttachment("flag"); };
    // No frame has run yet: keys at time 0 are due as soon as the animation is set. Nothing after
    // the bar means the flag is hidden.
    EXPECT_EQ(shows(), "site|");
    s->state.SetAnimation(0, "fall", false);
    struct Step {
        double seconds;
        const char* expected;
    };
    // The seconds add up to 0.2, 0.6, 1.1 and 2.1 s into the fall. Before 0.5 no key is due and
    // the skin shows; the last check lies past the 1.5 s duration, where the final key still
    // holds.
    for (const Step& step : {Step{0.2, "house|banner"}, Step{0.4, "cracked|banner"},
                             Step{0.5, "ruin|banner"}, Step{1.0, "ruin|banner"}}) {
        engine.RunFor(step.seconds, 0.05f);
        EXPECT_EQ(shows(), step.expected) << "after " << step.seconds;
    }
    s->state.SetAnimation(1, "closed", true);
    EXPECT_EQ(shows(), "site|") << "the higher track wins";
    s->state.ClearTrack(1);
    // Idle has no keys, so both slots return to what the skin gives.
    s->state.SetAnimation(0, "idle", true);
    s->skeleton.SetSkin("big");
    s->skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(shows(), "house_big|banner");
    EXPECT_EQ(s->ShownAttachment("nothing"), "");
}

}  // namespace

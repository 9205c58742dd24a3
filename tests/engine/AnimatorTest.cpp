/*
 * Runs animator controllers written as JSON into a temporary content folder and checks what the
 * state machine does frame by frame. A typical test writes the files, makes an object with an
 * Animator, sets parameters and steps the engine, then compares the current state with what small
 * probe components and subscriptions recorded. States, clip events, blends, tracks and skeletal
 * animations are covered this way. The last tests turn to loading: templates, the exact error
 * texts for bad data, and randomly damaged controllers that must either load and run or fail with
 * a ContentError.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "TestFolder.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/anim/AnimationModule.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

using namespace engine;

namespace {

// Hears clip events the way a game component's named operations would.
class EventProbe : public Component, public IAnimationEventReceiver {
  public:
    RR_COMPONENT(EventProbe)
    std::vector<std::string> heard;
    // An event adds one entry each to heard, args and frames, so the same index describes the same
    // event in all three. A test that clears heard alone, as the clip event test does, loses that
    // match.
    std::vector<AnimationEventArg> args;
    std::vector<int64_t> frames;
    // Takes every name, so it records the complete order of events on its object, including those
    // meant for another component.
    bool OnAnimationEvent(const std::string& name, const AnimationEventArg& arg) override {
        heard.push_back(name);
        args.push_back(arg);
        frames.push_back(engine().time.frameCount);
        return true;
    }
};

// The loading curtain's shape: operations the "Show" and "End" clips call at their ends.
class Curtain : public Component, public IAnimationEventReceiver {
  public:
    RR_COMPONENT(Curtain)
    int shown = 0, ended = 0;
    void ShowEffect() { ++shown; }
    void EndEffect() { ++ended; }
    // Maps event names to operations by hand. The counters rise once per call, so a test can tell
    // an operation that ran twice from one that ran once.
    bool OnAnimationEvent(const std::string& name, const AnimationEventArg&) override {
        if (name == "ShowEffect") {
            ShowEffect();
            return true;
        }
        if (name == "EndEffect") {
            EndEffect();
            return true;
        }
        // Other names, such as "Note" in the curtain test, are turned down here; a probe on the
        // same object still hears them.
        return false;
    }
};

// Keeps the last alpha an animation track wrote. It starts at -1, outside the 0 to 1 the track
// test uses, so a track that never wrote would show.
class AlphaProbe : public Component, public IAnimationAlphaTarget {
  public:
    RR_COMPONENT(AlphaProbe)
    float alpha = -1;
    void SetAnimationAlpha(float a) override { alpha = a; }
};

// Sets a trigger from its Update on one chosen frame.
class TriggerInUpdate : public Component {
  public:
    RR_COMPONENT(TriggerInUpdate)
    Animator* target = nullptr;
    // With -1 no frame matches, so nothing happens until a test picks one. The target is used
    // without a null check and has to be set before that frame comes.
    int64_t onFrame = -1;
    std::string trigger;

  protected:
    void Update() override {
        if (engine().time.frameCount == onFrame) target->SetTrigger(trigger);
    }
};

// What the game's state bridge does: play a skeletal animation when a state is entered.
class BridgeBehaviour : public StateMachineBehaviour {
  public:
    RR_COMPONENT(BridgeBehaviour)
    std::string animationName;
    float speed = 1;
    bool isLoop = true;
    // These names are the keys a controller may use inside the behaviour's JSON object. A misspelt
    // one such as "animName" is a load error, which the bad data test checks.
    void Serialize(Archive& a) override {
        a("animationName", animationName);
        a("speed", speed);
        a("isLoop", isLoop);
    }
    // Plays on track 0 of the skeleton on the animator's own object. Without a skeleton, or when
    // SetAnimation gives no entry, entering the state does nothing more. The speed becomes the
    // entry's time scale, so 1.5 plays 0.15 s of animation in a 0.1 s frame.
    void OnStateEnter(Animator& animator, const std::string&) override {
        if (auto* s = animator.gameObject().GetComponent<SkeletonAnimation>())
            if (auto* e = s->state.SetAnimation(0, animationName, isLoop)) e->timeScale = speed;
    }
};

// Gives each test an engine of its own with an empty scene, a content folder of its own, and lists
// of the log messages and state entries seen so far. The helpers write controller files and make
// animators from them.
class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = TestFolder("rr-anim");
        std::filesystem::create_directories(dir);
        // Points the loader at the test's folder, so the paths in the tests are relative to it and
        // leave out ".json".
        engine.resources.root = dir;
        RegisterAnimationComponents(engine.registry);
        engine.registry.Register<Curtain>("Curtain");
        // This name is the key that attaches the behaviour to a state in the controller files, as
        // in "AnimationState": {"animationName": "idle"}.
        engine.Module<AnimationModule>().RegisterBehaviour<BridgeBehaviour>("AnimationState");
        engine.scenes.CreateScene("Test");
        engine.log.echoToStderr = false;
        logSub = engine.log.logMessageReceived.Subscribe(
            [this](const std::string& m, const std::string&, LogType t) {
                // Everything above a plain log line is kept, errors included, so tests that count
                // warnings would also notice an unexpected error.
                if (t != LogType::Log) warnings.push_back(m);
            });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
        // Both caches are emptied because tests write the same path again with other text. The bad
        // data test reuses one file for all its cases and would otherwise risk getting an earlier
        // result.
        engine.resources.ClearCache();
        engine.Module<AnimationModule>().ClearCache();
    }
    // Loads the controller at once, so bad content throws here, but the default state is entered
    // only at the next animation update. Tests can therefore add probes and subscriptions after
    // this call and still catch the first entry.
    Animator& Make(const std::string& controller, const std::string& name = "Unit") {
        auto* a = engine.CreateObject(name).AddComponent<Animator>();
        a->SetController(controller);
        return *a;
    }
    // Records the states `a` enters into `entered`.
    void Entered(Animator& a) {
        // The subscription is held until the test ends. All animators passed to this helper write
        // into the same list, so a test that uses it for more than one clears the list in between.
        subs.push_back(
            a.stateEntered.Subscribe([this](const std::string& s) { entered.push_back(s); }));
    }

    // Declaration order matters: members are destroyed in reverse, so the subscriptions go before
    // the lists their callbacks write to, and before the engine they belong to.
    std::filesystem::path dir;
    Engine engine;
    Engine::Scope scope{engine};
    std::vector<std::string> warnings;
    std::vector<std::string> entered;
    std::vector<Subscription> subs;
    Subscription logSub;
};

// One trigger leads from Idle into a 0.5 s swing, and the exit time of 1 leads back when the clip
// has played once in full. The event at time 0 marks the start of a swing.
const char* kAttack = R"({
  "parameters": [{"name": "Attack", "type": "trigger"}],
  "clips": {"Swing": {"duration": 0.5, "events": [{"time": 0, "function": "swing"}]}},
  "states": [
    {"name": "Idle", "transitions": [{"to": "Attack", "conditions": [{"parameter": "Attack"}]}]},
    {"name": "Attack", "clip": "Swing", "transitions": [{"to": "Idle", "exitTime": 1}]}
  ]})";

// A trigger is a flag that a taken transition clears. The test checks it used at once, left
// waiting during a swing, and withdrawn before any frame could use it.
TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesItOnce) {
    Write("animations/Attack.json", kAttack);
    Animator& a = Make("animations/Attack");
    Entered(a);
    engine.Frame(0.1f);
    EXPECT_EQ(entered, std::vector<std::string>{"Idle"});

    a.SetTrigger("Attack");
    engine.Frame(0.1f);
    EXPECT_EQ(a.CurrentState(), "Attack");
    EXPECT_FALSE(a.GetTrigger("Attack")) << "taking the transition consumes the trigger";
    // The swing has already played 0.1 s in the frame that started it, so another 0.5 s takes it
    // past its 0.5 s end.
    engine.RunFor(0.5, 0.1f);
    EXPECT_EQ(a.CurrentState(), "Idle");
    engine.RunFor(1.0, 0.1f);
    EXPECT_EQ(a.CurrentState(), "Idle") << "one trigger, one attack";

    // Set while no transition wants it: it waits, then acts as soon as one does.
    a.SetTrigger("Attack");
    // This frame starts the second swing and uses up the trigger. The one set next finds the
    // machine in Attack, which has no transition that asks for it, so it stays set.
    engine.Frame(0.1f);
    a.SetTrigger("Attack");
    engine.Frame(0.1f);
    EXPECT_EQ(a.CurrentState(), "Attack");
    EXPECT_TRUE(a.GetTrigger("Attack"));
    // The swing stands at 0.2 s, and 0.4 s more crosses its end at 0.5 s. The machine enters Idle,
    // finds the waiting trigger and enters Attack again, all within one frame. That makes three
    // entries into Attack so far.
    engine.RunFor(0.4, 0.1f);
    EXPECT_EQ(a.CurrentState(), "Attack") << "went back to Idle and straight into a second swing";
    EXPECT_FALSE(a.GetTrigger("Attack"));
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "Attack"), 3);

    a.SetTrigger("Attack");
    a.ResetTrigger("Attack");
    // One second is long enough for the third swing to end and for a fourth to start if the reset
    // had not cleared the trigger.
    engine.RunFor(1.0, 0.1f);
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "Attack"), 3);
}

TEST_F(AnimatorTest, BoolFloatAndIntConditions) {
    Write("animations/Move.json", R"({
      "parameters": [{"name": "Speed", "type": "float"},
                     {"name": "IsFront", "type": "bool", "default": false},
                     {"name": "Level", "type": "int", "default": 0}],
      "states": [
        {"name": "Idle", "transitions": [
          {"to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.1}]},
          {"to": "Front", "conditions": [{"parameter": "IsFront", "equals": true}]},
          {"to": "Level2", "conditions": [{"parameter": "Level", "equals": 2}]}]},
        {"name": "Walk", "transitions": [
          {"to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.1}]}]},
        {"name": "Front", "transitions": [
          {"to": "Idle", "conditions": [{"parameter": "IsFront", "equals": false}]}]},
        {"name": "Level2", "transitions": [
          {"to": "Idle", "conditions": [{"parameter": "Level", "notEquals": 2}]}]}
      ]})");
    Animator& a = Make("animations/Move");
    struct Step {
        const char* what;
        std::function<void()> set;
        const char* state;
    };
    // The steps build on each other: each starts in the state and with the parameters the one
    // before left, so their order cannot be changed freely. Speed at exactly 0.1 is tried from
    // both sides, and neither "greater" nor "less" accepts it.
    const Step steps[] = {
        {"below the threshold", [&] { a.SetFloat("Speed", 0.05f); }, "Idle"},
        {"greater is strict", [&] { a.SetFloat("Speed", 0.1f); }, "Idle"},
        {"above", [&] { a.SetFloat("Speed", 0.2f); }, "Walk"},
        {"a bool Walk does not look at", [&] { a.SetBool("IsFront", true); }, "Walk"},
        {"less is strict", [&] { a.SetFloat("Speed", 0.1f); }, "Walk"},
        // Back in Idle, IsFront is still true, so the machine goes on to Front in the same frame.
        {"less", [&] { a.SetFloat("Speed", 0.0f); }, "Front"},
        {"bool equals false", [&] { a.SetBool("IsFront", false); }, "Idle"},
        {"int not equal", [&] { a.SetInteger("Level", 3); }, "Idle"},
        {"int equals", [&] { a.SetInteger("Level", 2); }, "Level2"},
        {"int not equals", [&] { a.SetInteger("Level", 1); }, "Idle"},
    };
    for (const auto& s : steps) {
        s.set();
        engine.Frame(1.0f / 60);
        EXPECT_EQ(a.CurrentState(), s.state) << s.what;
    }
    // The last values written to these parameters were 0 in the step called "less" and 1 in the
    // final step; taking transitions does not change them, unlike triggers.
    EXPECT_EQ(a.GetFloat("Speed"), 0.0f);
    EXPECT_EQ(a.GetInteger("Level"), 1);

    warnings.clear();
    // Speed is a float, so the bool setter must not touch it, and "Nope" is not declared at all.
    // Each call reports one warning and neither throws.
    a.SetBool("Speed", true);
    a.SetFloat("Nope", 1);
    EXPECT_EQ(warnings.size(), 2u) << "wrong kinds and unknown names are reported";
    EXPECT_EQ(a.GetFloat("Speed"), 0.0f) << "and change nothing";
}

// A number only matters where it crosses a threshold, and the thresholds of the any-state
// transitions count as much as the current state's own.
TEST_F(AnimatorTest, ANumberCrossingAnAnyStateThresholdActs) {
    Write("animations/Dash.json", R"({
      "parameters": [{"name": "Speed", "type": "float"}, {"name": "Rest", "type": "bool"}],
      "states": [{"name": "Idle"},
                 {"name": "Run", "transitions": [
                   {"to": "Idle", "conditions": [{"parameter": "Rest", "equals": true}]}]}],
      "anyState": [{"to": "Run", "conditions": [{"parameter": "Speed", "greater": 1}]}]})");
    // Idle has no transitions of its own, so the threshold of 1 is known only from the any-state
    // list. The speeds 0.2, 0.5 and 1.0 do not pass it, as "greater" is strict, and 1.5 does.
    Animator& a = Make("animations/Dash");
    for (float speed : {0.2f, 0.5f, 1.0f}) {
        a.SetFloat("Speed", speed);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(a.CurrentState(), "Idle") << speed;
    }
    a.SetFloat("Speed", 1.5f);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(a.CurrentState(), "Run");
}

// Shows the order inside a frame: component updates come before the animators, so a trigger set in
// an Update is acted on without a frame of delay.
TEST_F(AnimatorTest, ParameterSetInUpdateActsTheSameFrame) {
    Write("animations/Attack.json", kAttack);
    auto& g = engine.CreateObject("Unit");
    auto* a = g.AddComponent<Animator>();
    a->SetController("animations/Attack");
    auto* probe = g.AddComponent<EventProbe>();
    auto* setter = g.AddComponent<TriggerInUpdate>();
    setter->target = a;
    // Frame counts start at 1 with the first Frame call, so the trigger is set during the last of
    // the three frames run below. Idle is entered in frame 1, well before it.
    setter->onFrame = 3;
    setter->trigger = "Attack";
    std::vector<int64_t> enteredOn;
    auto sub = a->stateEntered.Subscribe([&](const std::string& s) {
        if (s == "Attack") enteredOn.push_back(engine.time.frameCount);
    });
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(a->CurrentState(), "Attack");
    EXPECT_EQ(enteredOn, std::vector<int64_t>{3});
    ASSERT_EQ(probe->frames.size(), 1u);
    EXPECT_EQ(probe->frames[0], 3) << "the clip's first event fires in the frame it was triggered";
}

// An event belongs to the frame whose time span ends on or passes it, and the next span starts
// just after. An event on a frame boundary thus fires once, neither skipped nor repeated; the
// start of a pass is included so that time 0 fires too.
TEST_F(AnimatorTest, ClipEventsFireOncePerPassInHalfOpenRanges) {
    const char* clip = R"({"duration": 1, "events": [
        {"time": 0, "function": "e0"}, {"time": 0.25, "function": "e25"},
        {"time": 0.5, "function": "e50"}, {"time": 1, "function": "e100"}]})";
    // The clip lies in a file of its own and both controllers name it by path, so the two differ
    // only in whether the state loops.
    Write("animations/clips/Tick.json", clip);
    Write("animations/Once.json",
          R"({"states": [{"name": "S", "clip": "animations/clips/Tick"}]})");
    Write("animations/Loop.json",
          R"({"states": [{"name": "S", "clip": "animations/clips/Tick", "loop": true}]})");
    using Names = std::vector<std::string>;
    struct Case {
        const char* controller;
        std::vector<float> frames;
        std::vector<Names> expected;  // per frame
    };
    // Steps of 0.25 are exact in binary and land right on the event times. The fourth step reaches
    // 1.0: the single play fires e100 and stops, while the loop also starts its next pass and
    // fires e0. The 2.6 s frame covers two full passes and 0.6 s of a third, eleven events in
    // order; a single play of 5 s still gives each event once.
    const Case cases[] = {
        {"animations/Once",
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {{"e0", "e25"}, {"e50"}, {}, {"e100"}, {}}},
        {"animations/Loop",
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {{"e0", "e25"}, {"e50"}, {}, {"e100", "e0"}, {"e25"}}},
        {"animations/Loop",
         {2.6f},
         {{"e0", "e25", "e50", "e100", "e0", "e25", "e50", "e100", "e0", "e25", "e50"}}},
        {"animations/Once", {5.0f}, {{"e0", "e25", "e50", "e100"}}},
        {"animations/Loop", {0.1f, 0.1f, 0.1f}, {{"e0"}, {}, {"e25"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " case " + std::to_string(n));
        Animator& a = Make(c.controller, "Unit" + std::to_string(n++));
        auto* probe = a.gameObject().AddComponent<EventProbe>();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            // Only this frame's events are compared, so an event that comes a frame early or late
            // fails the case.
            probe->heard.clear();
            engine.Frame(c.frames[f]);
            EXPECT_EQ(probe->heard, c.expected[f]) << "frame " << f;
        }
        // Removes the unit so it does not go on playing during the later cases.
        engine.DestroyImmediate(&a.gameObject());
    }
}

// Follows events from the clip to the components on the animator's object and to the animator's
// own subscription. The data lists the event at 0.5 s before the one at 0.1 s, yet they must be
// heard in time order.
TEST_F(AnimatorTest, EventsCallTheNamedOperationsOfTheirObject) {
    Write("animations/Curtain.json", R"({
      "parameters": [{"name": "Show", "type": "trigger"}, {"name": "End", "type": "trigger"}],
      "clips": {
        "Show": {"duration": 0.5, "events": [{"time": 0.5, "function": "ShowEffect"},
                                             {"time": 0.1, "function": "Note",
                                              "string": "falling", "float": 0.5, "int": 7}]},
        "End": {"duration": 0.5, "events": [{"time": 0.5, "function": "EndEffect"}]}},
      "defaultState": "Hidden",
      "states": [
        {"name": "Covered"},
        {"name": "Hidden"},
        {"name": "Show", "clip": "Show", "transitions": [{"to": "Covered", "exitTime": 1}]},
        {"name": "End", "clip": "End", "transitions": [{"to": "Hidden", "exitTime": 1}]}],
      "anyState": [{"to": "Show", "conditions": [{"parameter": "Show"}]},
                   {"to": "End", "conditions": [{"parameter": "End"}]}]})");
    Animator& a = Make("animations/Curtain", "Curtain");
    auto* curtain = a.gameObject().AddComponent<Curtain>();
    auto* probe = a.gameObject().AddComponent<EventProbe>();
    auto& child = engine.CreateObject("Child", &a.gameObject());
    // The same component on a child object, which must hear nothing: events are not passed down
    // the hierarchy.
    auto* elsewhere = child.AddComponent<Curtain>();
    std::vector<std::string> viaEvent;
    auto sub = a.animationEvent.Subscribe(
        [&](const std::string& name, const AnimationEventArg&) { viaEvent.push_back(name); });

    // The named default state is used, not Covered, which comes first in the list.
    engine.Frame(0.1f);
    EXPECT_EQ(a.CurrentState(), "Hidden");
    a.SetTrigger("Show");
    // The clip stands at 0.4 s here, short of its event at 0.5 s. The next 0.2 s crosses it, and
    // the exit time at the same point leads on to Covered without losing the event.
    engine.RunFor(0.4, 0.1f);
    EXPECT_EQ(curtain->shown, 0);
    engine.RunFor(0.2, 0.1f);
    EXPECT_EQ(curtain->shown, 1);
    EXPECT_EQ(a.CurrentState(), "Covered");
    // Covered has no clip and the trigger is used up, so a further second must not call the
    // operation again.
    engine.RunFor(1.0, 0.1f);
    EXPECT_EQ(curtain->shown, 1);

    a.SetTrigger("End");
    engine.RunFor(0.6, 0.1f);
    EXPECT_EQ(curtain->ended, 1);
    EXPECT_EQ(a.CurrentState(), "Hidden");
    EXPECT_EQ(elsewhere->shown + elsewhere->ended, 0) << "only the animator's own object hears";

    EXPECT_EQ(probe->heard, (std::vector<std::string>{"Note", "ShowEffect", "EndEffect"}))
        << "every receiver on the object hears every event";
    // The subscription gets the same events in the same order as the receivers do.
    EXPECT_EQ(viaEvent, probe->heard);
    EXPECT_EQ(probe->args[0].stringParameter, "falling");
    EXPECT_EQ(probe->args[0].floatParameter, 0.5f);
    EXPECT_EQ(probe->args[0].intParameter, 7);
    // The ShowEffect event gives no "int", so it arrives as 0 and does not keep the 7 of the event
    // before it.
    EXPECT_EQ(probe->args[1].intParameter, 0);
}

// The object has no receiver at all. In one second the 0.2 s loop passes its event at 0.1, 0.3,
// 0.5, 0.7 and 0.9 s, yet a single warning is logged.
TEST_F(AnimatorTest, UnheardEventIsReportedOncePerName) {
    Write("animations/Loop.json", R"({"clips": {"C": {"duration": 0.2, "loop": true,
        "events": [{"time": 0.1, "function": "Nobody"}]}}, "states": [{"name": "S", "clip": "C"}]})");
    Make("animations/Loop");
    engine.RunFor(1.0, 0.05f);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Nobody\" has no receiver"), std::string::npos) << warnings[0];
}

// The two speeds are multiplied. The event lies at 0.5 s of clip time and frames are 0.05 s long,
// so it comes in frame 10 at 1x and in frame 5 at 2x; 0.5 times 2 is back at 10, and a zero on
// either side stops the clip.
TEST_F(AnimatorTest, PlaybackSpeedAndStateSpeedScaleClipTime) {
    struct Case {
        float animatorSpeed, stateSpeed;
        int frameOfEvent;  // 0: never
    };
    const Case cases[] = {{1, 1, 10}, {2, 1, 5}, {1, 2, 5}, {0.5f, 2, 10}, {0, 1, 0}, {1, 0, 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.animatorSpeed) + " state " +
                     std::to_string(c.stateSpeed));
        // Each case gets a file name of its own, since the state speed is part of the controller's
        // text.
        const std::string file = "animations/Speed" + std::to_string(n++);
        Write(file + ".json",
              R"({"clips": {"C": {"duration": 1, "events": [{"time": 0.5, "function": "half"}]}},
                  "states": [{"name": "S", "clip": "C", "speed": )" +
                  std::to_string(c.stateSpeed) + "}]}");
        Animator& a = Make(file, file);
        a.speed = c.animatorSpeed;
        auto* probe = a.gameObject().AddComponent<EventProbe>();
        int heardOn = 0;
        // Thirty frames are three times what the slowest moving case needs, so hearing nothing by
        // then counts as never.
        for (int f = 1; f <= 30 && heardOn == 0; ++f) {
            engine.Frame(0.05f);
            if (!probe->heard.empty()) heardOn = f;
        }
        EXPECT_EQ(heardOn, c.frameOfEvent);
    }
    Write("animations/Plain.json", R"({"clips": {"C": {"duration": 1}},
        "states": [{"name": "S", "clip": "C", "loop": true}]})");
    Animator& a = Make("animations/Plain", "Plain");
    a.speed = 2;
    // At double speed 0.6 s gives 1.2 s of a 1 s clip. The result stays at 1.2 and does not wrap
    // to 0.2.
    engine.RunFor(0.6, 0.05f);
    EXPECT_NEAR(a.NormalizedTime(), 1.2f, 1e-4f) << "normalized time counts loops";
}

// Checks that entering a state starts its skeletal animation through the behaviour registered in
// SetUp, with the loop flag and speed taken from the controller file.
TEST_F(AnimatorTest, StateEnterHooksPlayTheSkeletalAnimationOfTheState) {
    Write("animations/skeletons/Hero.json", R"({"animations": {
        "idle": {"duration": 1}, "walk": {"duration": 0.8}}})");
    Write("animations/Hero.json", R"({
      "parameters": [{"name": "Speed", "type": "float"}],
      "states": [
        {"name": "Idle", "AnimationState": {"animationName": "idle", "speed": 1, "isLoop": true},
         "transitions": [{"to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.1}]}]},
        {"name": "Walk", "AnimationState": {"animationName": "walk", "speed": 1.5, "isLoop": false},
         "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.1}]}]}]})");
    auto& g = engine.CreateObject("Hero");
    auto* skel = g.AddComponent<SkeletonAnimation>();
    skel->SetSkeletonData("animations/skeletons/Hero");
    auto* a = g.AddComponent<Animator>();
    a->SetController("animations/Hero");
    Entered(*a);
    EXPECT_TRUE(entered.empty()) << "the default state is entered at the first animation update";
    // Before the first update no state has been entered, so no behaviour has run and the track is
    // still empty.
    EXPECT_EQ(skel->state.GetCurrent(0), nullptr);

    engine.Frame(0.1f);
    EXPECT_EQ(entered, std::vector<std::string>{"Idle"});
    ASSERT_NE(skel->state.GetCurrent(0), nullptr);
    EXPECT_EQ(skel->state.GetCurrent(0)->animationName(), "idle");
    EXPECT_TRUE(skel->state.GetCurrent(0)->loop);

    a->SetFloat("Speed", 1);
    engine.Frame(0.1f);
    EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Walk"}));
    const TrackEntry* e = skel->state.GetCurrent(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animationName(), "walk");
    EXPECT_FALSE(e->loop);
    EXPECT_FLOAT_EQ(e->timeScale, 1.5f);
    // One frame of 0.1 s at a time scale of 1.5.
    EXPECT_NEAR(e->trackTime(), 0.15, 1e-6)
        << "skeletons advance after the animators, so the new animation plays this frame";

    // A second animator on the same controller has behaviour instances of its own.
    auto& other = engine.CreateObject("Other");
    auto* otherSkel = other.AddComponent<SkeletonAnimation>();
    otherSkel->SetSkeletonData("animations/skeletons/Hero");
    other.AddComponent<Animator>()->SetController("animations/Hero");
    // The new animator enters Idle and plays "idle" on its own skeleton. Had the two shared
    // behaviour state, the first skeleton could have been switched away from "walk".
    engine.Frame(0.1f);
    EXPECT_EQ(otherSkel->state.GetCurrent(0)->animationName(), "idle");
    EXPECT_EQ(skel->state.GetCurrent(0)->animationName(), "walk");
}

// A long frame is spent piece by piece: time left when a state reaches its exit carries over into
// the next state, so a slow frame gives the same entries and events as many short ones.
TEST_F(AnimatorTest, BigFrameIsSplitAtExitTimesAcrossSeveralStates) {
    Write("animations/Chain.json", R"({
      "clips": {"A": {"duration": 0.5, "events": [{"time": 0.5, "function": "a_end"}]},
                "B": {"duration": 0.5, "events": [{"time": 0.25, "function": "b_mid"}]},
                "C": {"duration": 1, "events": [{"time": 0.3, "function": "c_late"}]}},
      "states": [{"name": "A", "clip": "A", "transitions": [{"to": "B", "exitTime": 1}]},
                 {"name": "B", "clip": "B", "transitions": [{"to": "C", "exitTime": 1}]},
                 {"name": "C", "clip": "C", "loop": true}]})");
    Animator& a = Make("animations/Chain");
    auto* probe = a.gameObject().AddComponent<EventProbe>();
    Entered(a);
    // Of the 1.2 s, A uses 0.5 and B 0.5, which leaves 0.2 for C. The event of C at 0.3 s is
    // therefore not heard, and its normalized time is 0.2.
    engine.Frame(1.2f);
    EXPECT_EQ(entered, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"a_end", "b_mid"}));
    EXPECT_EQ(a.CurrentState(), "C");
    EXPECT_NEAR(a.NormalizedTime(), 0.2f, 1e-5f) << "C got exactly the time left over";
}

// Quiet frames wait for the nearest exit time still ahead. Replaying a state takes its time
// back, so a gate already passed is ahead again and must still be met.
TEST_F(AnimatorTest, AReplayedStateMeetsItsExitTimeAgain) {
    Write("animations/Hold.json", R"({
      "parameters": [{"name": "Go", "type": "bool"}],
      "clips": {"Wait": {"duration": 1}},
      "states": [{"name": "Hold", "clip": "Wait", "transitions": [
                   {"to": "Done", "exitTime": 0.5, "conditions": [{"parameter": "Go", "equals": true}]}]},
                 {"name": "Done"}]})");
    Animator& a = Make("animations/Hold");
    Entered(a);
    // Six frames of 0.125 s reach 0.75 of the 1 s clip, beyond the exit time of 0.5.
    for (int i = 0; i < 6; ++i) engine.Frame(0.125f);  // past the gate, with Go still off
    ASSERT_EQ(a.CurrentState(), "Hold");
    a.Play("Hold");
    a.SetBool("Go", true);
    // The first of these frames restarts the state and already plays 0.125 s, so after three the
    // clip stands at 0.375, still short of the gate though Go is on. The fourth lands exactly on
    // 0.5, which counts as reached; eighths are exact in binary, so rounding plays no part.
    for (int i = 0; i < 3; ++i) engine.Frame(0.125f);
    EXPECT_EQ(entered, (std::vector<std::string>{"Hold", "Hold"})) << "left before the gate";
    engine.Frame(0.125f);
    EXPECT_EQ(entered, (std::vector<std::string>{"Hold", "Hold", "Done"}));
}

// Each clip holds a constant scale, 2 for A and 0 for B, so the scale read during the blend shows
// directly how much weight each state has.
TEST_F(AnimatorTest, BlendKeepsTheSourcePlayingForTheTransitionDuration) {
    Write("animations/Blend.json", R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "clips": {"A": {"duration": 1, "events": [{"time": 0.1, "function": "a"}],
                      "tracks": {"scale": [{"time": 0, "value": [2, 2, 2]}]}},
                "B": {"duration": 1, "tracks": {"scale": [{"time": 0, "value": [0, 0, 0]}]}}},
      "states": [{"name": "A", "clip": "A", "loop": true,
                  "transitions": [{"to": "B", "duration": 0.5,
                                   "conditions": [{"parameter": "Go"}]}]},
                 {"name": "B", "clip": "B"}]})");
    Animator& a = Make("animations/Blend");
    auto* probe = a.gameObject().AddComponent<EventProbe>();
    // Stops at 0.05 s, before the event of A at 0.1 s, so the event can only be heard while the
    // blend runs.
    engine.Frame(0.05f);
    EXPECT_EQ(a.transform().localScale, (Vec3{2, 2, 2}));
    a.SetTrigger("Go");
    // A moves on from 0.05 to 0.30 s and passes its event. The blend has run 0.25 of its 0.5 s, so
    // the scale is half of 2 plus half of 0.
    engine.Frame(0.25f);
    EXPECT_EQ(a.CurrentState(), "B") << "the destination is current from the start";
    EXPECT_TRUE(a.IsInTransition());
    EXPECT_EQ(probe->heard, std::vector<std::string>{"a"}) << "the source still plays its events";
    EXPECT_NEAR(a.transform().localScale.x, 1.0f, 1e-5f) << "halfway through the blend";
    // The blend would now be at 0.55 s, past its 0.5 s. The source drops out and B alone sets the
    // scale.
    engine.Frame(0.3f);
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_EQ(a.transform().localScale, (Vec3{0, 0, 0}));
}

// By default switching an object off puts both the state and the parameters back to their
// defaults, as reused objects need. With keepStateOnDisable set, both survive.
TEST_F(AnimatorTest, DisablingReturnsToTheDefaultStateUnlessAskedToKeepIt) {
    Write("animations/Life.json", R"({
      "parameters": [{"name": "Death", "type": "trigger"},
                     {"name": "IsFront", "type": "bool", "default": true}],
      "states": [{"name": "Idle"}, {"name": "Dead"}],
      "anyState": [{"to": "Dead", "conditions": [{"parameter": "Death"}]}]})");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "reset");
        Animator& a = Make("animations/Life", keep ? "Kept" : "Pooled");
        a.keepStateOnDisable = keep;
        // The list still holds the entries of the first pass when the second begins.
        entered.clear();
        Entered(a);
        engine.Frame(0.1f);
        a.SetTrigger("Death");
        // Set against its declared default of true, so that a reset can be told from a value that
        // was kept.
        a.SetBool("IsFront", false);
        engine.Frame(0.1f);
        EXPECT_EQ(a.CurrentState(), "Dead");
        a.gameObject().SetActive(false);
        engine.Frame(0.1f);
        a.gameObject().SetActive(true);
        engine.Frame(0.1f);
        EXPECT_EQ(a.CurrentState(), keep ? "Dead" : "Idle");
        // A reset brings back the default of true; keeping leaves the false set above.
        EXPECT_EQ(a.GetBool("IsFront"), !keep);
        // A kept state goes on without being entered again, so no second entry is reported. A
        // reset one enters Idle anew.
        EXPECT_EQ(entered, keep ? (std::vector<std::string>{"Idle", "Dead"})
                                : (std::vector<std::string>{"Idle", "Dead", "Idle"}));
        engine.DestroyImmediate(&a.gameObject());
    }
}

// Play only records a request. The switch, the entry notice and the events of the new clip all
// follow in the next animation update, which then plays its full length in the new state.
TEST_F(AnimatorTest, PlaySwitchesAtTheNextUpdate) {
    Write("animations/Attack.json", kAttack);
    Animator& a = Make("animations/Attack");
    auto* probe = a.gameObject().AddComponent<EventProbe>();
    Entered(a);
    engine.Frame(0.1f);
    a.Play("Attack");
    EXPECT_EQ(a.CurrentState(), "Idle");
    engine.Frame(0.1f);
    EXPECT_EQ(a.CurrentState(), "Attack");
    EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Attack"}));
    EXPECT_EQ(probe->heard, std::vector<std::string>{"swing"});
    // One frame of 0.1 s in the 0.5 s clip.
    EXPECT_NEAR(a.NormalizedTime(), 0.2f, 1e-5f);
    // An unknown state name is reported by the call itself, with no frame run in between.
    a.Play("Nowhere");
    EXPECT_EQ(warnings.size(), 1u);
}

// Tracks are interpolated between keys and written to the animator's own object: scale and
// position to the transform, alpha to a component that accepts it.
TEST_F(AnimatorTest, TracksDriveLocalScalePositionAndAlpha) {
    Write("animations/Pop.json", R"({
      "clips": {"Pop": {"duration": 1, "tracks": {
        "scale": [{"time": 0, "value": [0, 0, 1]}, {"time": 1, "value": [2, 2, 1]}],
        "position": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [2, 1]},
                     {"time": 1, "value": [4, 2]}],
        "alpha": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}},
      "states": [{"name": "Pop", "clip": "Pop"}]})");
    Write("animations/Quiet.json", R"({"states": [{"name": "S"}]})");
    Animator& a = Make("animations/Pop");
    // A depth set from outside. The position keys have only two numbers and must leave it alone.
    a.transform().localPosition.z = 5;
    auto* alpha = a.gameObject().AddComponent<AlphaProbe>();
    Animator& quiet = Make("animations/Quiet", "Quiet");
    quiet.transform().localScale = {3, 3, 3};

    // At 0.25 s the scale is a quarter of the way from 0 to 2, so 0.5. The position is halfway to
    // its key at 0.5 s, which gives half of (2, 1).
    engine.Frame(0.25f);
    EXPECT_EQ(a.transform().localScale, (Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(a.transform().localPosition, (Vec3{1, 0.5f, 5})) << "two-number keys keep z";
    EXPECT_FLOAT_EQ(alpha->alpha, 0.25f);
    // Goes far past the 1 s clip, which does not loop, so every track stays on its last key.
    engine.Frame(2.0f);
    EXPECT_EQ(a.transform().localScale, (Vec3{2, 2, 1})) << "a finished clip holds its end";
    EXPECT_EQ(a.transform().localPosition, (Vec3{4, 2, 5}));
    EXPECT_FLOAT_EQ(alpha->alpha, 1.0f);
    EXPECT_EQ(quiet.transform().localScale, (Vec3{3, 3, 3})) << "no tracks, no writes";
}

// Covers the animator as a part of templates: loading by controller path, saving the state it is
// in, cloning, and what a missing controller reports.
TEST_F(AnimatorTest, TemplatesLoadControllersAndSaveTheCurrentState) {
    Write("animations/Attack.json", kAttack);
    Write("templates/Warrior.json", R"({"name": "Warrior", "components": [
        {"type": "Animator", "controller": "animations/Attack", "speed": 1.5}]})");
    Write("templates/Broken.json", R"({"name": "Broken", "components": [
        {"type": "Animator", "controller": "animations/Missing"}]})");
    auto& w = Prefab::Instantiate(engine, "templates/Warrior");
    auto* a = w.GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->speed, 1.5f);
    a->SetTrigger("Attack");
    engine.Frame(0.1f);
    // The saved data names the controller by its path and adds the state reached, here Attack and
    // not the default Idle.
    const Json saved = Prefab::SaveComponent(*a, &w);
    EXPECT_EQ(saved["controller"], "animations/Attack");
    EXPECT_EQ(saved["state"], "Attack");

    auto& clone = Prefab::Clone(w);
    EXPECT_EQ(clone.GetComponent<Animator>()->controller(), a->controller())
        << "controllers are parsed once per engine and shared";

    // The error blames the template that holds the bad reference, with object and field, not the
    // controller file that could not be found.
    try {
        Prefab::Instantiate(engine, "templates/Broken");
        ADD_FAILURE() << "a template naming a missing controller loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "templates/Broken.json") << e.what();
        EXPECT_EQ(e.object, "Broken.Animator");
        EXPECT_EQ(e.field, "controller");
    }
    // A template that fails halfway must not leave a partly built object in the scene.
    EXPECT_EQ(engine.Find("Broken"), nullptr);
}

// Content authors find mistakes through these texts, so each case pins down the wording as well as
// the place.
TEST_F(AnimatorTest, BadDataNamesFileObjectAndField) {
    Write("animations/clips/Broken.json", R"({"duration": "long"})");
    struct Case {
        const char* text;
        const char* expected;
    };
    // The expected text is searched for within the message, so a case gives the file name only
    // where it matters: a clip that cannot be found is blamed on the controller, a fault inside a
    // clip file on that file. Indexes count from 0, so the second of two equal state names is
    // "states[1].name". The speed 1e60 is valid JSON and fits a double, but not a float, so it is
    // refused as not finite.
    const Case cases[] = {
        {R"({"parameters": []})",
         R"(animations/Bad.json: object "Bad": field "states": is missing)"},
        {R"({"states": []})",
         R"(object "Bad": field "states": a controller needs at least one state)"},
        {R"({"states": [{"name": "Idle", "clp": "x"}]})",
         R"(object "Idle": field "clp": is not a known field here)"},
        {R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})",
         R"(field "states[1].name": state "Idle" is declared twice)"},
        {R"({"states": [{"name": "Idle", "transitions": [{"to": "Run", "exitTime": 1}]}]})",
         R"(object "Idle": field "transitions[0].to": no state "Run" in the controller)"},
        {R"({"states": [{"name": "Idle", "transitions": [{"to": "Idle"}]}]})",
         R"(object "Idle": field "transitions[0].conditions": a transition needs conditions or an exit time)"},
        {R"({"states": [{"name": "Idle", "transitions": [{"to": "Idle",
             "conditions": [{"parameter": "Speed", "greater": 1}]}]}]})",
         R"(object "Idle": field "transitions[0].conditions[0].parameter": no parameter "Speed")"},
        {R"({"parameters": [{"name": "Speed", "type": "float"}],
             "states": [{"name": "Idle", "transitions": [{"to": "Idle",
             "conditions": [{"parameter": "Speed", "equals": 1}]}]}]})",
         R"(field "transitions[0].conditions[0].equals": a float condition needs "greater" or "less")"},
        {R"({"parameters": [{"name": "Go", "type": "trigger"}],
             "states": [{"name": "Idle"}],
             "anyState": [{"to": "Idle", "conditions": [{"parameter": "Go", "equals": true}]}]})",
         R"(object "Bad": field "anyState[0].conditions[0].equals": a trigger condition takes no comparison)"},
        {R"({"parameters": [{"name": "X", "type": "string"}], "states": [{"name": "Idle"}]})",
         R"(object "Bad": field "parameters[0].type": expected "trigger", "bool", "float" or "int")"},
        {R"({"parameters": [{"name": "N", "type": "int", "default": 1.5}], "states": [{"name": "I"}]})",
         R"(object "Bad": field "parameters[0].default": expected a whole number)"},
        {R"({"states": [{"name": "Idle"}], "defaultState": "Run"})",
         R"(object "Bad": field "defaultState": no state "Run" in the controller)"},
        {R"({"clips": {"Show": {"duration": 0.5, "events": [{"time": 0.7, "function": "ShowEffect"}]}},
             "states": [{"name": "Show", "clip": "Show"}]})",
         R"(animations/Bad.json: object "Show": field "events[0].time": must lie within the clip's duration)"},
        {R"({"clips": {"Show": {"duration": 0.5, "events": [{"time": 0.1}]}},
             "states": [{"name": "Show", "clip": "Show"}]})",
         R"(object "Show": field "events[0].function": is missing)"},
        {R"({"clips": {"Pop": {"duration": 1, "tracks": {"scale": [{"time": 0, "value": [1]}]}}},
             "states": [{"name": "Pop", "clip": "Pop"}]})",
         R"(object "Pop": field "tracks.scale[0].value": expected an array of 2 or 3 numbers)"},
        {R"({"clips": {"Pop": {"duration": 1, "tracks": {"alpha": [{"time": 0.5, "value": 1},
             {"time": 0.2, "value": 0}]}}}, "states": [{"name": "Pop", "clip": "Pop"}]})",
         R"(object "Pop": field "tracks.alpha[1].time": keys must be in time order)"},
        {R"({"states": [{"name": "Idle", "clip": "animations/clips/Nope"}]})",
         R"(animations/Bad.json: object "Idle": field "clip": no clip "animations/clips/Nope")"},
        {R"({"states": [{"name": "Idle", "clip": "animations/clips/Broken"}]})",
         R"(animations/clips/Broken.json: object "Broken": field "duration": expected a number)"},
        {R"({"states": [{"name": "Idle", "behaviours": [{"type": "Nope"}]}]})",
         R"(object "Idle": field "behaviours[0]": unknown state behaviour type "Nope")"},
        {R"({"states": [{"name": "Idle", "AnimationState": {"animName": "idle"}}]})",
         R"(object "Idle": field "AnimationState.animName": is not a field of BridgeBehaviour)"},
        {R"({"states": [{"name": "Idle", "AnimationState": {"speed": "fast"}}]})",
         R"(object "Idle": field "AnimationState.speed": expected a number)"},
        {R"({"states": [{"name": "Idle", "speed": 1e60}]})",
         R"(object "Idle": field "speed": must be a finite number)"},
        {R"({"states": [)", "animations/Bad.json: not valid JSON"},
    };
    for (const auto& c : cases) {
        Write("animations/Bad.json", c.text);
        auto& g = engine.CreateObject("Bad");
        auto* a = g.AddComponent<Animator>();
        // Only a ContentError is caught; any other exception ends the test as a failure.
        try {
            a->SetController("animations/Bad");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\nwanted: " << c.expected;
        }
        // The controller is put in place only after loading has fully succeeded.
        EXPECT_EQ(a->controller(), nullptr) << "a failed load leaves the animator as it was";
        engine.DestroyImmediate(&g);
    }
}

// Damaged controllers either load or fail with a ContentError; whatever loads also runs.
TEST_F(AnimatorTest, DamagedControllersNeverCrashTheLoaderOrTheMachine) {
    // The undamaged start uses each parameter type, both kinds of track and rarer settings: a clip
    // of zero length, an exit time of 0 and an any-state transition that may lead back to its own
    // state. S2 plays the zero-length clip and so can be left without using any time.
    const Json valid = Json::parse(R"({
      "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Speed", "type": "float"},
                     {"name": "Front", "type": "bool", "default": true},
                     {"name": "Level", "type": "int", "default": 1}],
      "clips": {"A": {"duration": 0.5, "loop": true, "events": [{"time": 0.25, "function": "x"}],
                      "tracks": {"scale": [{"time": 0, "value": [1, 1, 1]},
                                           {"time": 0.5, "value": [2, 2, 2]}],
                                 "alpha": [{"time": 0.1, "value": 0.5}]}},
                "B": {"duration": 0, "events": [{"time": 0, "function": "y", "int": 3}]}},
      "defaultState": "S1",
      "states": [
        {"name": "S1", "clip": "A", "speed": 2, "transitions": [
          {"to": "S2", "exitTime": 0.5, "duration": 0.1, "conditions": [{"parameter": "Go"}]},
          {"to": "S3", "conditions": [{"parameter": "Speed", "greater": 0.5},
                                      {"parameter": "Front", "equals": true}]}]},
        {"name": "S2", "clip": "B", "transitions": [{"to": "S1", "exitTime": 1}]},
        {"name": "S3", "clip": "A", "loop": false, "transitions": [
          {"to": "S2", "exitTime": 0, "conditions": [{"parameter": "Level", "notEquals": 0}]}]}],
      "anyState": [{"to": "S1", "canTransitionToSelf": true,
                    "conditions": [{"parameter": "Level", "less": 0}]}]})");
    // Mostly values of the wrong kind or range; 1e40 is too large for a float. "S2" and "Go" are
    // real names from the document, so putting them in can yield a controller that still loads but
    // is wired differently.
    const Json replacements[] = {nullptr,
                                 0,
                                 -1,
                                 1e40,
                                 1.5,
                                 "x",
                                 true,
                                 Json::array(),
                                 Json::object(),
                                 Json::array({1, 2, 3}),
                                 "S2",
                                 "Go"};
    // A fixed seed makes a failing round repeatable. The numbers are used directly with %, because
    // the generator's output is set by the standard while that of the library's distributions is
    // not.
    std::mt19937 rng(12345);
    // Acts as a content folder without clip files: a clip name that is passed on to it ends as a
    // ContentError and so counts as a rejection.
    auto clipLoader = [](const std::string& p) -> std::shared_ptr<const AnimationClip> {
        throw ContentError(p + ".json", "", "", "file not found under the content folder");
    };
    auto& service = engine.Module<AnimationModule>();
    // Creates the behaviour and drops the result, so that unknown types and fields fail during
    // loading just as they would in the game.
    auto behaviourCheck = [&](const AnimatorBehaviourData& b, const std::string& f,
                              const std::string& s, const std::string& field) {
        service.CreateBehaviour(b, f, s, field);
    };
    int loaded = 0, rejected = 0;
    for (int round = 0; round < 1500; ++round) {
        // Each round damages a fresh copy. The one to three edits add up within a round but not
        // from one round to the next.
        Json doc = valid;
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // Walk to a random node and replace or delete one of its members.
            Json* node = &doc;
            // Each step goes one level down with a chance of three in four, for at most six
            // levels, so the edits hit the outer structure as well as single values deep inside.
            // An empty container or a plain value ends the walk.
            for (int depth = 0; depth < 6 && (node->is_object() || node->is_array()) &&
                                !node->empty() && rng() % 4 != 0;
                 ++depth) {
                auto it = node->begin();
                std::advance(it, rng() % node->size());
                node = &*it;
            }
            // The walk ended on a plain value, which has no members to choose from, so the value
            // itself is replaced.
            if (!node->is_object() && !node->is_array()) {
                *node = replacements[rng() % std::size(replacements)];
                continue;
            }
            // Replaces the whole container, always when it is empty, since picking a member takes
            // a remainder by its size. When the walk stopped at the root, this swaps out the
            // entire document.
            if (node->empty() || rng() % 3 == 0) {
                *node = replacements[rng() % std::size(replacements)];
            } else if (node->is_object()) {
                auto it = node->begin();
                std::advance(it, rng() % node->size());
                if (rng() % 2) {
                    // The key is copied first because the iterator's key belongs to the element
                    // that erase destroys.
                    const std::string key = it.key();
                    node->erase(key);
                } else {
                    // The member keeps its name and gets a new value, which tests wrong content
                    // where deleting tests missing fields.
                    it.value() = replacements[rng() % std::size(replacements)];
                }
            } else {
                (*node)[rng() % node->size()] = replacements[rng() % std::size(replacements)];
            }
        }
        std::shared_ptr<const AnimatorController> c;
        // The document is parsed directly, without a file or the cache, and the name given is used
        // only for error texts. Any exception other than a ContentError fails the test.
        try {
            c = AnimatorController::FromJson(doc, "animations/Fuzz.json", clipLoader,
                                             behaviourCheck);
        } catch (const ContentError&) {
            ++rejected;
            continue;
        }
        ++loaded;
        auto& g = engine.CreateObject("Fuzz");
        auto* a = g.AddComponent<Animator>();
        a->SetController(c);
        // Runs what has loaded for four frames: a short one to enter the first state, one with the
        // trigger set, one of 3.7 s that crosses many loops and exit times at once, and a short
        // one after it.
        for (int f = 0; f < 4; ++f) {
            // The damage may have removed or renamed the parameter, so it is looked up first.
            if (f == 1 && a->HasParameter("Go")) a->SetTrigger("Go");
            engine.Frame(f == 2 ? 3.7f : 0.05f);
        }
        engine.DestroyImmediate(&g);
    }
    // Guards the test itself: if nearly all documents were refused, or nearly all accepted, one of
    // the two paths would hardly have been tried.
    EXPECT_GT(loaded, 50);
    EXPECT_GT(rejected, 50);
}

}  // namespace

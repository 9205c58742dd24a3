/*
 * Pins down the engine core: component lifecycle, handles, events, coroutines, timed calls, data
 * loading, scenes and a few small utilities. Most tests attach a Probe, which writes its hook
 * calls to a shared log, then step frames by hand and compare the log or counters with an exact
 * sequence. Two timing rules run through them: adding a component to an active object wakes it
 * immediately, while Start, Destroy and waits are settled inside Frame. The data tests write JSON
 * files to a temporary folder and load them through Prefab or the scene list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "TestFolder.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "port/Threads.hpp"

using namespace engine;

namespace {

// Records every lifecycle call with its object's name.
std::vector<std::string>* g_log = nullptr;

class Probe : public Component {
  public:
    RR_COMPONENT(Probe)
    std::string tag;
    Handle<GameObject> other;
    int value = 0;
    int state = 0;
    // Fields passed through a(...) are authored data, loaded, saved and cloned. Those passed
    // through State are saved for display but neither loaded nor cloned.
    void Serialize(Archive& a) override {
        a("tag", tag);
        a("other", other);
        a("value", value);
        a.State("state", state);
    }
    // The log pointer is null once TearDown has run, while the engine member is destroyed later
    // and may still call hooks, so the check is needed.
    void Say(const std::string& what) {
        if (g_log) g_log->push_back(gameObject().name() + "." + what);
    }

  protected:
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
    void OnApplicationQuit() override { Say("Quit"); }
};

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log = &log;
        engine.registry.Register<Probe>("Probe");
        engine.scenes.CreateScene("Test");
    }
    void TearDown() override { g_log = nullptr; }
    // Declared before the engine so that it outlives it.
    std::vector<std::string> log;
    Engine engine;
    Engine::Scope scope{engine};
};

TEST_F(CoreTest, LifecycleOrderForRuntimeObjects) {
    auto& a = engine.CreateObject("A");
    a.AddComponent<Probe>();
    // Awake and OnEnable run inside AddComponent; Start waits for the next frame and comes just
    // before the first Update.
    EXPECT_EQ(log, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    log.clear();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"A.Start", "A.Update"}));
    log.clear();
    // Switching off and on again repeats OnEnable, but neither Awake nor Start.
    a.SetActive(false);
    a.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"A.OnDisable", "A.OnEnable"}));
    log.clear();
    engine.Destroy(&a);
    EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
    engine.Frame(1.0f / 60);
    // The object is still updated in the frame that removes it, and OnDisable precedes OnDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"A.Update", "A.OnDisable", "A.OnDestroy"}));
}

// The frame loop passes by classes that keep Component's empty hooks; a hook overridden anywhere
// up the class chain, or only late in it, must still run, in creation order.
class LateOnly : public Component {
  public:
    RR_COMPONENT(LateOnly)

  protected:
    void LateUpdate() override { g_log->push_back(gameObject().name() + ".Late"); }
};
// Overrides nothing itself, so its Update must be found through the base class.
class ProbeChild : public Probe {
  public:
    RR_COMPONENT(ProbeChild)
};
class Silent : public Component {
  public:
    RR_COMPONENT(Silent)
};

TEST_F(CoreTest, HooksRunForEveryClassThatOverridesThemAndOnlyThose) {
    // The mask covers only the hooks run in every frame: Probe also overrides Awake, Start and
    // others, yet ProbeChild reports just kUpdate.
    EXPECT_EQ(Silent().HookMask(), 0u);
    EXPECT_EQ(LateOnly().HookMask(), unsigned(Component::kLateUpdate));
    EXPECT_EQ(ProbeChild().HookMask(), unsigned(Component::kUpdate));
    auto& a = engine.CreateObject("A");
    a.AddComponent<LateOnly>();
    a.AddComponent<Silent>();
    auto& b = engine.CreateObject("B");
    b.AddComponent<ProbeChild>();
    auto& c = engine.CreateObject("C");
    c.AddComponent<Probe>();
    // Uses up the Start calls, so that the next frame logs per-frame hooks alone.
    engine.Frame(1.0f / 60);
    log.clear();
    engine.Frame(1.0f / 60);
    // A was created first but comes last, because the LateUpdate pass begins after the Update pass
    // has finished. Within a pass, creation order holds.
    EXPECT_EQ(log, (std::vector<std::string>{"B.Update", "C.Update", "A.Late"}));
    // Many destroyed components compact the lists; the survivors keep their order.
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 200; ++i) crowd.push_back(&engine.CreateObject("X"));
    for (auto* g : crowd) g->AddComponent<Probe>();
    for (auto* g : crowd) engine.Destroy(g);
    // B goes together with the crowd, so its entry must vanish while C keeps its place ahead of
    // the later D.
    engine.Destroy(&b);
    engine.Frame(1.0f / 60);
    log.clear();
    auto& d = engine.CreateObject("D");
    d.AddComponent<Probe>();
    engine.Frame(1.0f / 60);
    log.clear();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"C.Update", "D.Update", "A.Late"}));
}

TEST_F(CoreTest, InactiveObjectWakesOnFirstActivationAndChildrenFollowParents) {
    auto& parent = engine.CreateObject("P");
    auto& child = engine.CreateObject("C", &parent);
    parent.SetActive(false);
    // Under an inactive parent the component is added but not woken. The child's own flag stays
    // true, so activating the parent is enough to wake it.
    child.AddComponent<Probe>();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
}

// Component lookups remember each cast per dynamic type in a small table. Forty types share its
// slots, the asked-for interface sits behind another base (a non-zero offset), and every answer
// must stay exact however often it is asked.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = -1;
};
// Tagged is the second base, so a Tagged pointer differs from the Component pointer to the same
// object. A remembered cast must apply that offset, and reading tag back would expose a wrong one.
template <int N>
class Numbered : public Component, public Tagged {
  public:
    RR_COMPONENT(Numbered)
    Numbered() { tag = N; }
};
// Has no Tagged base, so a lookup for Tagged must reject it.
template <int N>
class Untagged : public Component {
  public:
    RR_COMPONENT(Untagged)
};

template <int... N>
void AddNumbered(Engine& e, std::vector<GameObject*>& objects, std::vector<Tagged*>& tagged,
                 GameObject& all, std::integer_sequence<int, N...>) {
    // Builds one object per number, with the Untagged component first so that a lookup meets a
    // failing cast before the right one. The shared object receives the pairs in the same order,
    // and since the comma fold below runs left to right, its tags come out as 0 to 39.
    auto add = [&]<int K>() {
        GameObject& g = e.CreateObject("N" + std::to_string(K));
        g.AddComponent<Untagged<K>>();
        tagged.push_back(g.AddComponent<Numbered<K>>());
        objects.push_back(&g);
        all.AddComponent<Untagged<K>>();
        all.AddComponent<Numbered<K>>();
    };
    (add.template operator()<N>(), ...);
}

TEST_F(CoreTest, ComponentLookupsStayExactAcrossManyTypes) {
    std::vector<GameObject*> objects;
    std::vector<Tagged*> tagged;
    GameObject& all = engine.CreateObject("All");
    AddNumbered(engine, objects, tagged, all, std::make_integer_sequence<int, 40>{});
    GameObject& plain = engine.CreateObject("Plain");
    plain.AddComponent<Untagged<3>>();
    plain.AddComponent<Probe>();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (size_t k = 0; k < objects.size(); ++k)
            for (int again = 0; again < 2; ++again) {  // the second ask finds the remembered cast
                Tagged* t = objects[k]->GetComponent<Tagged>();
                ASSERT_EQ(t, tagged[k]);
                EXPECT_EQ(t->tag, int(k));
                // Asks for a type the object lacks, so negative answers are repeated and checked
                // as well.
                EXPECT_EQ(objects[k]->GetComponent<Probe>(), nullptr);
            }
        EXPECT_EQ(plain.GetComponent<Tagged>(), nullptr);
        EXPECT_NE(plain.GetComponent<Probe>(), nullptr);
        const std::vector<Tagged*> found = all.GetComponents<Tagged>();
        ASSERT_EQ(found.size(), 40u);
        for (size_t k = 0; k < found.size(); ++k) EXPECT_EQ(found[k]->tag, int(k));
    }
}

TEST_F(CoreTest, HandlesTestFalseAfterDestroy) {
    auto& a = engine.CreateObject("A");
    auto* p = a.AddComponent<Probe>();
    Handle<GameObject> ho(&a);
    Handle<Probe> hp(p);
    // A handle to a derived type converts to one of its base and must go false along with it.
    Handle<Component> hc = hp;
    engine.Destroy(&a);
    EXPECT_TRUE(ho) << "still there until the end of the frame";
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_EQ(hp.Get(), nullptr);
}

// A new object may take both the memory and the liveness slot of a dead one; a handle to the
// dead one must not wake up pointing at the newcomer.
TEST_F(CoreTest, AHandleStaysFalseWhenANewObjectReusesTheSlot) {
    auto* old = engine.CreateObject("Old").AddComponent<Probe>();
    const uint32_t slot = old->LifeSlot();
    Handle<Probe> stale(old);
    engine.Destroy(&old->gameObject());
    engine.Frame(1.0f / 60);
    ASSERT_FALSE(stale);
    // Slots are reused newest first: the new object's component takes the old component's.
    auto* reused = engine.CreateObject("New").AddComponent<Probe>();
    ASSERT_EQ(reused->LifeSlot(), slot);
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_TRUE(Handle<Probe>(reused));
    // Both handles name the same slot, so equality has to take in more than the slot number.
    EXPECT_FALSE(stale == Handle<Probe>(reused));
}

// Enough objects to fill several blocks of the liveness table (a browser build grows and moves
// it as they come): every handle keeps telling the living from the dead across the growth.
TEST_F(CoreTest, HandlesHoldAcrossManyBlocksOfLiveObjects) {
    std::vector<Handle<GameObject>> handles;
    // 3 * 16384 + 5 = 49157 objects, just beyond three blocks of 16384.
    const int count = 3 * (1 << 14) + 5;
    handles.reserve(count);
    for (int i = 0; i < count; ++i) handles.emplace_back(&engine.CreateObject("O"));
    // Destroys the even indices, 24579 objects; the odd ones must stay alive.
    for (int i = 0; i < count; i += 2) engine.Destroy(handles[i].Get());
    engine.Frame(1.0f / 60);
    int wrong = 0;
    // Adds up mismatches instead of making an expectation per object, so a failure prints one
    // number and not thousands of lines.
    for (int i = 0; i < count; ++i) wrong += bool(handles[i]) != (i % 2 == 1);
    EXPECT_EQ(wrong, 0);
    // The freed slots are taken again; the old handles stay false, the new ones true.
    std::vector<Handle<GameObject>> fresh;
    // 49157 / 2 = 24578 new objects, one fewer than were freed, so the freed slots can hold them.
    for (int i = 0; i < count / 2; ++i) fresh.emplace_back(&engine.CreateObject("N"));
    for (int i = 0; i < count; i += 2) wrong += bool(handles[i]);
    for (const auto& h : fresh) wrong += !h;
    EXPECT_EQ(wrong, 0);
}

TEST_F(CoreTest, QuitReachesEveryObjectBeforeDestroyHooks) {
    engine.CreateObject("A").AddComponent<Probe>();
    engine.CreateObject("B").AddComponent<Probe>();
    engine.Frame(1.0f / 60);
    log.clear();
    engine.Quit();
    // Quit makes two passes: the quit hook reaches both objects while they are still intact, and
    // only then is each one disabled and destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"A.Quit", "B.Quit", "A.OnDisable", "A.OnDestroy",
                                             "B.OnDisable", "B.OnDestroy"}));
    EXPECT_TRUE(engine.quitRequested());
}

TEST(EventTest, HandlersRunInOrderAndMayUnsubscribeDuringRaise) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference and resets it while the
    // event is being raised.
    Subscription second;
    Subscription first = ev.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        second.Reset();  // removes a later handler during the raise
    });
    second = ev.Subscribe([&](int) { calls.push_back("second"); });
    Subscription third;
    Subscription adder = ev.Subscribe([&](int) {
        // Without the Active check, each raise would replace the subscription with a fresh one.
        if (!third.Active()) third = ev.Subscribe([&](int) { calls.push_back("third"); });
    });
    // The first handler removes the second before its turn, and the third is added during this
    // raise, so only "first1" is logged. The third joins from the next raise on.
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "first2", "third"}));
    {
        // The subscription ends with this block, so the raise below must not reach its handler.
        Subscription scoped = ev.Subscribe([&](int) { calls.push_back("scoped"); });
    }
    calls.clear();
    ev.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first3", "third"}));
}

TEST(EventTest, SubscriptionOutlivingItsEventIsHarmless) {
    Subscription s;
    {
        Event<> ev;
        s = ev.Subscribe([] {});
    }
    // The event is already gone, so Reset must work without reaching into it.
    s.Reset();
    EXPECT_FALSE(s.Active());
}

TEST_F(CoreTest, ConnectedHandlerDiesWithItsOwner) {
    Event<> ev;
    auto& a = engine.CreateObject("A");
    auto* p = a.AddComponent<Probe>();
    int calls = 0;
    // Connect ties the handler to the component, so there is no Subscription to keep.
    ev.Connect(*p, [&] { ++calls; });
    ev.Raise();
    engine.Destroy(&a);
    engine.Frame(1.0f / 60);
    ev.Raise();
    EXPECT_EQ(calls, 1);
    // A count of 0 shows that the handler was removed, not merely skipped.
    EXPECT_EQ(ev.Count(), 0u);
}

// ---- routines ----------------------------------------------------------------------------

Routine Steps(std::vector<std::string>& out, Engine& e) {
    // Both parameters are references stored in the coroutine, so the vector and the engine must
    // outlive it. Logging the frame number after each wait shows exactly where the routine
    // resumed.
    out.push_back("first@" + std::to_string(e.time.frameCount));
    co_await WaitFrame();
    out.push_back("frame@" + std::to_string(e.time.frameCount));
    co_await WaitForSeconds(0.1);
    out.push_back("seconds@" + std::to_string(e.time.frameCount));
    co_await WaitForEndOfFrame();
    out.push_back("eof@" + std::to_string(e.time.frameCount));
    co_await WaitForFixedUpdate();
    out.push_back("fixed@" + std::to_string(e.time.frameCount));
}

TEST_F(CoreTest, RoutineRunsFirstStepAtOnceThenWaits) {
    auto& a = engine.CreateObject("A");
    auto* p = a.AddComponent<Probe>();
    std::vector<std::string> out;
    // The body runs up to its first co_await inside this call, while the frame count is still 0.
    auto h = p->StartCoroutine(Steps(out, engine));
    EXPECT_EQ(out, (std::vector<std::string>{"first@0"}));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(out.back(), "frame@1");
    // 0.1 s at 1/60 s a frame: six frames later.
    for (int i = 0; i < 6; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(out[2], "seconds@7");
    EXPECT_EQ(out[3], "eof@7") << "end of frame comes in the same frame";
    engine.Frame(1.0f / 60);
    // There are about 50 fixed steps a second against 60 frames, so some frames have none. With
    // 0.02 s steps, 7 frames reach 0.1167 s (five steps) and 8 reach 0.1333 s (six), so a step
    // falls in frame 8.
    EXPECT_EQ(out.back(), "fixed@8");
    EXPECT_FALSE(p->IsRunning(h));
}

// Counts 1 when started and 1 more per frame, so the counter shows how many times the routine has
// run.
Routine Forever(int& count) {
    for (;;) {
        ++count;
        co_await WaitFrame();
    }
}

TEST_F(CoreTest, RoutinesEndOnStopDestroyAndDeactivationButNotOnDisable) {
    auto& a = engine.CreateObject("A");
    auto* p = a.AddComponent<Probe>();
    int n = 0;
    p->StartCoroutine(Forever(n));
    p->SetEnabled(false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(n, 2) << "disabling the component leaves its routines running";
    a.SetActive(false);
    engine.Frame(1.0f / 60);
    // Reactivating does not revive the routine; the count stays at the 2 reached before
    // deactivation.
    a.SetActive(true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(n, 2) << "deactivation ends it for good";

    int m = 0;
    auto h = p->StartCoroutine(Forever(m));
    p->StopCoroutine(h);
    engine.Frame(1.0f / 60);
    // Only the step run by StartCoroutine counted; the stop came before the first frame.
    EXPECT_EQ(m, 1);

    int k = 0;
    p->StartCoroutine(Forever(k));
    engine.Destroy(&a);
    engine.Frame(1.0f / 60);
    engine.Frame(1.0f / 60);
    // One step at the start and one in the frame at whose end the object goes; the second frame
    // adds nothing.
    EXPECT_EQ(k, 2);
}

struct Wake {
    int64_t frame;
    int kind;  // what the routine waited for
    int index;
};

// Waits drawn from its own seed: frames, scaled and real seconds (some zero), a condition, the
// end of the frame. Every wake is logged with what it waited for.
Routine Wanderer(int index, Engine& e, std::vector<Wake>& wakes, std::vector<std::string>& late) {
    // A different seed per index gives each routine its own plan, the same in every run. The
    // standard fixes mt19937's output, and % is used instead of a distribution, whose results may
    // differ between libraries.
    std::mt19937 rng(unsigned(index) * 7919u + 1u);
    const double waits[] = {0.0, 1.0 / 60, 0.05, 0.3};
    for (int step = 0; step < 40; ++step) {
        const int kind = int(rng() % 5);
        const double s = waits[rng() % 4];
        // Scaled and real waits are measured on different clocks, so the start time must come from
        // the same clock as the end time below.
        const double before = kind == 2 ? e.time.realtimeSinceStartup : double(e.time.time);
        switch (kind) {
            case 0:
                co_await WaitFrame();
                break;
            case 1:
                co_await WaitForSeconds(s);
                break;
            case 2:
                co_await WaitForSecondsRealtime(s);
                break;
            case 3:
                co_await WaitUntil([&e] { return e.time.frameCount % 3 == 0; });
                break;
            default:
                co_await WaitForEndOfFrame();
                break;
        }
        wakes.push_back({e.time.frameCount, kind, index});
        if (kind == 1 || kind == 2) {
            const double now = kind == 2 ? e.time.realtimeSinceStartup : double(e.time.time);
            // Due, and at most one frame late.
            if (now + 1e-4 < before + s || now > before + s + 1.0 / 60 + 1e-4)
                late.push_back("routine " + std::to_string(index) + " slept " +
                               std::to_string(now - before) + " s of " + std::to_string(s));
        }
    }
}

TEST_F(CoreTest, RoutinesWakeInStartOrderOnTimeAndNeverAfterAStop) {
    auto* p = engine.CreateObject("A").AddComponent<Probe>();
    std::vector<Wake> wakes;
    std::vector<std::string> late;
    constexpr int kCount = 60;
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < kCount; ++i)
        handles.push_back(p->StartCoroutine(Wanderer(i, engine, wakes, late)));
    // Sleepers far off, stopped at once: they must neither wake nor hold up the others.
    std::vector<RoutineHandle> sleepers;
    // The lambda is a temporary that is gone before the routine could resume, so it captures
    // nothing. The list is passed as a parameter, which the coroutine keeps in its own frame.
    for (int i = 0; i < 200; ++i)
        sleepers.push_back(p->StartCoroutine([](std::vector<Wake>& w) -> Routine {
            co_await WaitForSeconds(1e6);
            w.push_back({-1, -1, -1});
        }(wakes)));
    for (auto h : sleepers) p->StopCoroutine(h);
    std::map<int, int64_t> stoppedAt;
    // The longest wait, 0.3 s, takes 18 frames and at most one more, so 40 steps need at most 760
    // frames. By 900 the routines have finished or been stopped, as the last check demands.
    for (int f = 1; f <= 900; ++f) {
        if (f % 10 == 0 && f <= 300) {
            // Frame 10 gives 370 % 60 = 10 and frame 70 gives 2590 % 60 = 10 again. The lookup
            // below skips such repeats, so the frame of the first stop is kept.
            const int victim = (f * 37) % kCount;
            if (!stoppedAt.count(victim)) {
                p->StopCoroutine(handles[size_t(victim)]);
                // The stop happens between frames, so this is the last frame in which the routine
                // may have run.
                stoppedAt[victim] = engine.time.frameCount;
            }
        }
        engine.Frame(1.0f / 60);
    }
    EXPECT_EQ(late, std::vector<std::string>{});
    // Maps a frame and wait kind to the last index woken there. Order is promised only among waits
    // of the same kind, since different kinds resume at different points in a frame.
    std::map<std::pair<int64_t, int>, int> lastInPass;
    size_t checked = 0;
    for (const Wake& w : wakes) {
        ASSERT_GE(w.index, 0) << "a stopped sleeper woke";
        if (auto it = stoppedAt.find(w.index); it != stoppedAt.end()) {
            EXPECT_LE(w.frame, it->second) << "routine " << w.index << " ran after its stop";
        }
        auto [it, fresh] = lastInPass.try_emplace({w.frame, w.kind}, w.index);
        if (!fresh) {
            // Indices follow start order, so they must rise. The strict comparison also catches a
            // routine that wakes twice in one pass.
            EXPECT_LT(it->second, w.index) << "frame " << w.frame << ", wait kind " << w.kind;
            it->second = w.index;
            ++checked;
        }
    }
    // Guards against an empty success: if wakes seldom shared a frame and kind, the order check
    // above would hardly run.
    EXPECT_GT(checked, 500u) << "passes with several wakes are what this checks";
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(p->IsRunning(handles[size_t(i)]), false) << i;
}

TEST_F(CoreTest, StartingOnInactiveObjectIsRefused) {
    auto& a = engine.CreateObject("A");
    auto* p = a.AddComponent<Probe>();
    a.SetActive(false);
    int n = 0;
    std::vector<std::string> warnings;
    auto sub = engine.log.logMessageReceived.Subscribe(
        [&](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Warning) warnings.push_back(m);
        });
    EXPECT_FALSE(p->StartCoroutine(Forever(n)));
    // Not even the first step runs when the start is refused.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(CoreTest, TimeScaleZeroFreezesScaledWaitsAndInvokesButNotRealtime) {
    auto& a = engine.CreateObject("A");
    auto* p = a.AddComponent<Probe>();
    bool scaled = false, real = false, invoked = false;
    p->StartCoroutine([](bool& flag) -> Routine {
        co_await WaitForSeconds(0.5);
        flag = true;
    }(scaled));
    p->StartCoroutine([](bool& flag) -> Routine {
        co_await WaitForSecondsRealtime(0.5);
        flag = true;
    }(real));
    p->Invoke("Later", 0.5f, [&] { invoked = true; });
    // Set before any frame passes, so the scaled wait and the invoke have none of their 0.5 s
    // behind them. After the thaw they need the full 0.5 s, which the later 0.6 s covers.
    engine.time.timeScale = 0;
    engine.RunFor(1.0);
    EXPECT_FALSE(scaled);
    EXPECT_FALSE(invoked);
    EXPECT_TRUE(real);
    engine.time.timeScale = 1;
    engine.RunFor(0.6);
    EXPECT_TRUE(scaled);
    EXPECT_TRUE(invoked);
}

TEST_F(CoreTest, CancelInvokeByNameCancelsEveryPendingCall) {
    auto* p = engine.CreateObject("A").AddComponent<Probe>();
    int calls = 0;
    p->Invoke("Tick", 0.1f, [&] { ++calls; });
    p->Invoke("Tick", 0.2f, [&] { ++calls; });
    p->Invoke("Other", 0.0f, [&] { calls += 10; });
    EXPECT_TRUE(p->IsInvoking("Tick"));
    p->CancelInvoke("Tick");
    engine.RunFor(0.5);
    // The step of 10 tells the calls apart: exactly 10 means that "Other" ran once and neither
    // "Tick" did.
    EXPECT_EQ(calls, 10);
}

TEST_F(CoreTest, FixedStepsFollowScaledTime) {
    struct Counter : Component {
        RR_COMPONENT(Counter)
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* c = engine.CreateObject("A").AddComponent<Counter>();
    engine.RunFor(1.0);
    // About 50 steps fit into one second. The tolerance of 1 allows for how step boundaries fall
    // against frame boundaries.
    EXPECT_NEAR(c->steps, 50, 1);
    engine.time.timeScale = 0;
    const int before = c->steps;
    engine.RunFor(1.0);
    EXPECT_EQ(c->steps, before);
}

// ---- data ---------------------------------------------------------------------------------

class DataTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = TestFolder("rr-core");
        std::filesystem::create_directories(dir / "templates");
        // Templates are looked up under this folder, so it must be set before a test loads one.
        engine.resources.root = dir;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        CoreTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load reads it.
        std::ofstream(dir / rel) << text;
    }
    std::filesystem::path dir;
};

TEST_F(DataTest, TemplatesResolveReferencesInsideTheNewTreeAndCloneRemapsThem) {
    // The reference is a path that starts with the root's own name. Two trees called "Pair" exist
    // at once below, so it has to be resolved within the tree being built and not across the
    // scene.
    Write("templates/Pair.json", R"({"name":"Pair","components":[{"type":"Probe","tag":"root",
        "other":"Pair/Child"}],"children":[{"name":"Child","position":[1,2,0]}]})");
    auto& first = Prefab::Instantiate(engine, "templates/Pair");
    auto& second = Prefab::Instantiate(engine, "templates/Pair", nullptr, Vec3{5, 0, 0});
    auto* p1 = first.GetComponent<Probe>();
    auto* p2 = second.GetComponent<Probe>();
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->other.Get(), first.FindChild("Child"));
    EXPECT_EQ(p2->other.Get(), second.FindChild("Child"));
    EXPECT_EQ(second.transform.localPosition, (Vec3{5, 0, 0}));
    EXPECT_EQ(p1->tag, "root");

    // Changed after loading, so a 42 in the copy shows that cloning takes current values rather
    // than the template's.
    p1->value = 42;
    auto& copy = Prefab::Clone(first);
    auto* pc = copy.GetComponent<Probe>();
    EXPECT_EQ(pc->value, 42);
    EXPECT_EQ(pc->other.Get(), copy.FindChild("Child"));
    // The copy must point at its own child; a plain copy of the handle would still lead to the
    // original's.
    EXPECT_NE(pc->other.Get(), p1->other.Get());
}

TEST_F(DataTest, RunStateIsShownButNeitherAuthoredNorCloned) {
    Write("templates/S.json",
          R"({"name":"S","components":[{"type":"Probe","value":3,"state":9}]})");
    auto& made = Prefab::Instantiate(engine, "templates/S");
    auto* probe = made.GetComponent<Probe>();
    EXPECT_EQ(probe->value, 3);
    EXPECT_EQ(probe->state, 0) << "authored data does not set run state";
    probe->state = 7;
    // Saving shows the run state, in contrast to loading above and cloning below, which both leave
    // it at 0.
    EXPECT_EQ(Prefab::SaveComponent(*probe, &made)["state"], 7);
    auto* copy = Prefab::Clone(made).GetComponent<Probe>();
    EXPECT_EQ(copy->value, 3);
    EXPECT_EQ(copy->state, 0);
}

TEST_F(DataTest, TemplateObjectsWakeOnlyAfterTheWholeTreeExists) {
    Write("templates/T.json", R"({"name":"Root","components":[{"type":"Probe"}],
        "children":[{"name":"Kid","components":[{"type":"Probe"}]}]})");
    Prefab::Instantiate(engine, "templates/T");
    // Parents wake before their children, and an object finishes Awake and OnEnable before the
    // next one begins.
    EXPECT_EQ(log, (std::vector<std::string>{"Root.Awake", "Root.OnEnable", "Kid.Awake",
                                             "Kid.OnEnable"}));
}

TEST_F(DataTest, BadDataNamesFileObjectAndField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"name":"X","components":[{"type":"Probe","value":"many"}]})",
         R"(templates/Bad.json: object "X.Probe": field "value": expected a number)"},
        {R"({"name":"X","components":[{"type":"Nope"}]})",
         R"(templates/Bad.json: object "X": field "components": unknown component type "Nope")"},
        {R"({"name":"X","components":[{"type":"Probe","other":"Missing/Path"}]})",
         R"(field "other": refers to "Missing/Path", which does not exist)"},
        {R"({"name":"X",)", "templates/Bad.json: not valid JSON"},
        // Read as out of range, not as a parse error, by the JSON reader.
        {R"({"name":"X","components":[{"type":"Probe","value":1e400}]})",
         "templates/Bad.json: not valid JSON"},
    };
    for (const auto& c : cases) {
        Write("templates/Bad.json", c.text);
        // The same path is rewritten for each case, so without this a cached earlier text could be
        // loaded.
        engine.resources.ClearCache();
        try {
            Prefab::Instantiate(engine, "templates/Bad");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ContentError& e) {
            // Looks for the expected text anywhere in the message, so a case may give only the
            // part it is about.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\nwanted: " << c.expected;
        }
    }
    EXPECT_EQ(engine.Find("X"), nullptr) << "a failed load leaves no half-built object";
}

// Numbers no field of their type holds fail with the field, never convert to garbage; a range
// given by the component is checked on the value read and on the default kept.
TEST(ArchiveNumbersTest, ValuesOutsideTheirFieldOrRangeFailWithTheField) {
    struct Fields {
        float f = 1;
        int i = 0;
        uint8_t u = 0;
        double delay = 1;
        void Serialize(Archive& a) {
            a("f", f);
            a("i", i);
            a("u", u);
            // The lower bound is excluded and the upper one included: 60 loads, while 0 and 61
            // fail.
            a("delay", delay, Above(0, 60));
        }
    };
    struct Case {
        const char* json;
        const char* field;  // empty: loads
    };
    // The first row sits at or just inside the limits: float ends near 3.4028e38, int starts at
    // -2147483648 and uint8_t ends at 255. The other rows step outside a limit or give a fraction
    // for an integer. Fields missing from a row keep their defaults.
    const Case cases[] = {
        {R"({"f": 3.4e38, "i": -2147483648, "u": 255, "delay": 60})", ""},
        {R"({"f": 1e39})", "f"},
        {R"({"f": -1e39})", "f"},
        {R"({"i": 2147483648})", "i"},
        {R"({"i": 18446744073709551615})", "i"},
        {R"({"i": 1e300})", "i"},
        {R"({"i": 1.5})", "i"},
        {R"({"u": 256})", "u"},
        {R"({"u": -1})", "u"},
        {R"({"delay": 0})", "delay"},
        {R"({"delay": 61})", "delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json node = Json::parse(c.json);
        Fields fields;
        Archive a = Archive::ForLoad(node, "f.json", "X", nullptr);
        if (*c.field == 0) {
            EXPECT_NO_THROW(fields.Serialize(a));
            continue;
        }
        try {
            fields.Serialize(a);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.field, c.field) << e.what();
        }
    }
}

TEST_F(DataTest, AsyncLoadHoldsAtPointNineUntilActivationAllowed) {
    Write("Scene1.json", R"({"objects":[{"name":"Thing","components":[{"type":"Probe"}]}]})");
    // A source is a pair: the first function says whether it knows a scene name, the second
    // prepares the data and returns the function that later fills the scene.
    engine.scenes.AddSource(
        {[](const std::string& n) { return n == "Scene1"; },
         [this](const std::string&) { return Prefab::PrepareScene(engine, "Scene1.json"); }});
    auto op = engine.scenes.LoadSceneAsync("Scene1");
    op->allowSceneActivation = false;
    // 20 frames leave ample time for loading, so the operation stands at 0.9 only because
    // activation is held back. The old scene stays active meanwhile.
    for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.scenes.activeScene()->name(), "Test");
    op->allowSceneActivation = true;
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.scenes.activeScene()->name(), "Scene1");
    EXPECT_NE(engine.Find("Thing"), nullptr);
}

TEST_F(CoreTest, PersistentObjectsSurviveSceneChanges) {
    auto& keep = engine.CreateObject("Keep");
    engine.DontDestroyOnLoad(keep);
    engine.CreateObject("Gone");
    engine.scenes.CreateScene("Next");
    EXPECT_NE(engine.Find("Keep"), nullptr);
    // Creating a scene removes the old scene's objects immediately; no frame runs in between.
    EXPECT_EQ(engine.Find("Gone"), nullptr);
}

TEST(RandomTest, RangesAreClosedForFloatsAndHalfOpenForInts) {
    Random r(7);
    for (int i = 0; i < 200000; ++i) {
        const int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        const float f = r.Range(0.9f, 1.1f);
        ASSERT_GE(f, 0.9f);
        ASSERT_LE(f, 1.1f);
    }
    // Equal bounds return the bound itself, also for integers, where the half-open range from 5 to
    // 5 would be empty.
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(r.Range(5, 5), 5);
    // The same seed must give the same sequence, which replays and repeatable tests depend on.
    Random a(3), b(3);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}

TEST(ClockTest, IsoTextRoundTripsAndRejectsOtherForms) {
    const auto t = ParseIso8601("2026-12-23T09:36:45Z");
    ASSERT_TRUE(t);
    EXPECT_EQ(FormatIso8601(*t), "2026-12-23T09:36:45Z");
    // Besides other layouts, this covers well-formed text with an impossible value: 30 February
    // and hour 24.
    for (const char* bad : {"", "23.12.2026 09:36:45", "2026-02-30T00:00:00Z",
                            "2026-12-23T24:00:00Z", "2026-12-23 09:36:45"})
        EXPECT_FALSE(ParseIso8601(bad)) << bad;
}

TEST(PathTest, DataFolderPathsCannotEscape) {
    const std::filesystem::path root = "/data";
    EXPECT_EQ(ConfinedPath(root, "Data/a.png"), std::filesystem::path("/data/Data/a.png"));
    // An empty result means refusal. "Data/../../x" starts inside the folder but climbs out of it
    // once the dots are resolved, so checking only the beginning of the path would miss it.
    for (const char* bad : {"../x", "/etc/passwd", "Data/../../x", ""})
        EXPECT_TRUE(ConfinedPath(root, bad).empty()) << bad;
}

}  // namespace

namespace {

using namespace engine;

class Single : public Component {
  public:
    RR_COMPONENT(Single)
    bool tookSlot = false;

  protected:
    // Tries once, on waking. A component that finds the slot taken does not try again later.
    void Awake() override { tookSlot = TakeSlotIfEmpty(this); }
};

TEST(SingleInstanceTest, FirstTakesTheSlotAndALaterOneOnlyOnceTheHolderIsGone) {
    Engine e;
    Engine::Scope scope(e);
    e.scenes.CreateScene("S");
    auto& a = e.CreateObject("A");
    auto* first = a.AddComponent<Single>();
    auto* second = e.CreateObject("B").AddComponent<Single>();
    EXPECT_TRUE(first->tookSlot);
    EXPECT_FALSE(second->tookSlot);
    EXPECT_EQ(e.InstanceSlot<Single>().Get(), first);
    e.Destroy(&a);
    e.Frame(1.0f / 60);
    // The second component is still alive, yet it does not inherit the slot; the slot stays empty
    // until a new component wakes.
    EXPECT_FALSE(e.InstanceSlot<Single>()) << "a destroyed holder leaves the slot empty";
    auto* third = e.CreateObject("C").AddComponent<Single>();
    EXPECT_TRUE(third->tookSlot);
}

TEST(SingleInstanceTest, SlotsBelongToTheirEngine) {
    Engine one, two;
    Single* inOne = nullptr;
    {
        // Ends with the block, so the second engine is the current one from there on.
        Engine::Scope s(one);
        one.scenes.CreateScene("S");
        inOne = one.CreateObject("A").AddComponent<Single>();
    }
    Engine::Scope s(two);
    two.scenes.CreateScene("S");
    auto* inTwo = two.CreateObject("A").AddComponent<Single>();
    EXPECT_TRUE(inOne->tookSlot);
    EXPECT_TRUE(inTwo->tookSlot);
    // No engine is passed, so the answer depends on the current one, here the second.
    EXPECT_EQ(FindSlotLazily<Single>(), inTwo);
}

TEST(AppEventsTest, StartUpReportsNoPauseAndFocusAfterStartThenTheLifecycle) {
    struct App : Component {
        RR_COMPONENT(App)
        std::vector<std::string> calls;
        void Start() override { calls.push_back("Start"); }
        void OnApplicationPause(bool p) override { calls.push_back(p ? "pause" : "unpause"); }
        void OnApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
    };
    Engine e;
    Engine::Scope scope(e);
    e.scenes.CreateScene("S");
    auto* app = e.CreateObject("A").AddComponent<App>();
    // One frame delivers Start and the two opening reports. The later pause and focus calls arrive
    // without another frame.
    e.Frame(1.0f / 60);
    e.SetFocus(false);
    e.SetPause(true);
    e.SetPause(false);
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"Start", "unpause", "focus", "blur", "pause", "unpause"}));
}

TEST(BootTest, BeforeFirstSceneHooksRunOnceBeforeTheSceneWakes) {
    Engine e;
    Engine::Scope scope(e);
    std::vector<std::string> order;
    e.AddBeforeFirstSceneHook([&](Engine&) { order.push_back("hook"); });
    e.scenes.AddSource({[](const std::string& n) { return n == "First"; },
                        [&](const std::string&) {
                            // Preparing returns a function that is run later to fill the scene, so
                            // "build" marks the filling and not the preparation.
                            return std::function<void(Scene&)>(
                                [&](Scene&) { order.push_back("build"); });
                        }});
    EXPECT_TRUE(e.Boot("First"));
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "build"}));
    EXPECT_EQ(e.scenes.activeScene()->name(), "First");
    EXPECT_FALSE(e.Boot("Nowhere")) << "a missing scene is a failed load, not a crash";
}

TEST(SceneLoadTest, LaterLoadsWaitBehindAHeldOne) {
    Engine e;
    Engine::Scope scope(e);
    // The name is captured by value, because the source is kept after the loop variable has gone.
    for (const char* name : {"A", "B"})
        e.scenes.AddSource(
            {[name](const std::string& n) { return n == name; },
             [](const std::string&) { return std::function<void(Scene&)>([](Scene&) {}); }});
    e.scenes.CreateScene("Start");
    auto a = e.scenes.LoadSceneAsync("A");
    a->allowSceneActivation = false;
    // Requested while A is held, so it must queue; its progress stays at 0 for a whole second of
    // frames.
    auto b = e.scenes.LoadSceneAsync("B");
    e.RunFor(1);
    EXPECT_FALSE(a->isDone());
    EXPECT_FLOAT_EQ(b->progress(), 0.0f) << "B has not started while A is held";
    a->allowSceneActivation = true;
    e.RunFor(1);
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    // The loads finish in the order of their requests, so B, the later one, ends up active.
    EXPECT_EQ(e.scenes.activeScene()->name(), "B");
}

TEST(MainThreadTest, WorkPostedFromAnotherThreadRunsInTheNextFrame) {
    if (!port::kHasThreads) GTEST_SKIP() << "this build has no threads";
    Engine e;
    Engine::Scope scope(e);
    e.scenes.CreateScene("S");
    std::thread::id ranOn;
    std::thread worker([&] { e.mainThread.Post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first means the post has certainly happened and ranOn can be read without a race. A
    // default thread id then shows that posting did not run the work on the worker.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    e.Frame(1.0f / 60);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace

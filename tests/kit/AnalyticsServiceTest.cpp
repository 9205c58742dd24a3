/*
 * Puts the analytics service in front of recording providers and checks which of them a send
 * reaches, what the caller is told and what is logged. Build() makes a service with its probes,
 * and the probes write to one shared list, `calls`, so that list shows receiver and order
 * together. The service hands on a limited number of sends per frame and queues the rest, which
 * shapes most tests: they run a frame after Build(), clear `calls`, and only then send and
 * compare.
 */
#include <functional>
#include <stdexcept>

#include "KitTestSupport.hpp"

namespace kittest {
namespace {

// Records what the service asks of it; answers `result`, or throws.
class ProbeProvider : public morvask::AnalyticsProvider {
  public:
    RR_COMPONENT(ProbeProvider)
    std::vector<std::string>* calls = nullptr;
    // Given back by each send; the lifecycle calls have no answer and ignore both this and
    // `throws`.
    bool result = true;
    bool throws = false;

    // Lifecycle calls go into the same list as sends, so a test can see that waiting sends leave
    // before the shutdown.
    void InitializeOnAwake() override { Note("awake"); }
    void InitializeOnStart() override { Note("start"); }
    void Deinitialize() override { Note("deinit"); }
    // Each kind of send puts its own word first (event, map, pairs, ad, iap), so the record shows
    // which overload the service chose.
    bool TrySendEvent(const std::string& n) override { return Answer("event " + n); }
    bool TrySendEvent(const std::string& n, const std::string& v) override {
        return Answer("event " + n + " = " + v);
    }
    bool TrySendEvent(const std::string& n, const AnalyticsDictionary& v) override {
        return Answer("map " + n + " " + engine::Json(v).dump());
    }
    // Only the number of pairs is recorded, not their content.
    bool TrySendEvent(const std::string& n, const AnalyticsParams& v) override {
        return Answer("pairs " + n + " " + std::to_string(v.size()));
    }
    bool TrySendAdRevenue(const std::string& n, const AdRevenueData& r) override {
        return Answer("ad " + n + " " + r.AdRevenue.ToString());
    }
    bool TrySendRevenue(const std::string& n, const RevenueData& r,
                        const AnalyticsDictionary* v) override {
        // The values are added only when the pointer is set, so the record tells a purchase sent
        // without values from one sent with them.
        return Answer("iap " + n + " " + r.ProductID + (v ? " " + engine::Json(*v).dump() : ""));
    }

  private:
    // The object's name goes in front: a probe on object F that is sent "level" records "F event
    // level". Without a list nothing is recorded.
    void Note(const std::string& what) {
        if (calls) calls->push_back(gameObject().name() + " " + what);
    }
    // The call is noted before the probe throws, so a failing send still shows up in `calls`.
    bool Answer(const std::string& what) {
        Note(what);
        if (throws) throw std::invalid_argument("probe refuses " + what);
        return result;
    }
};

class ProbeController : public morvask::AnalyticsController {
  public:
    RR_COMPONENT(ProbeController)
    AnalyticsProviderType ProviderType() const override { return AnalyticsProviderType::None; }
    void Initialize(morvask::IAnalyticsService& s) override {
        // The controller test reads the service back from the controller, and nothing in this
        // class stores it, so the base call has to stay.
        AnalyticsController::Initialize(s);
        isInitialized = true;
    }
};
// No test adds one to an object, which makes it the miss case for a lookup by class. A
// ProbeController must not be handed back for it.
class UnusedController : public ProbeController {
  public:
    RR_COMPONENT(UnusedController)
};

class AnalyticsServiceTest : public KitTest {
  protected:
    // The engine is already running with the default settings when a test body begins, so a test
    // that changes `settings` must call Restart() before it builds a service.
    void SetUp() override { Start(); }

    // A service over probes stored in the order given, created inactive and then woken.
    AnalyticsService& Build(std::vector<std::pair<AnalyticsProviderType, std::string>> entries,
                            const std::string& name = "Analytics", int controllers = 0) {
        engine::GameObject& root = E().CreateObject(name);
        // Inactive while it is put together, because a service initialises when it wakes and would
        // otherwise do so before its providers and controllers are in place.
        root.SetActive(false);
        auto* service = root.AddComponent<AnalyticsService>();
        for (auto& [type, probeName] : entries) {
            engine::GameObject& child = E().CreateObject(probeName, &root);
            auto* probe = child.AddComponent<ProbeProvider>();
            // Set before the object wakes, so that the awake note is recorded too.
            probe->calls = &calls;
            probes[probeName] = probe;
            // The order of these calls is the stored order, which decides between several matching
            // providers.
            service->analyticsProviders.Add(type,
                                            engine::Handle<morvask::AnalyticsProvider>(probe));
        }
        for (int i = 0; i < controllers; ++i) {
            auto* c = E().CreateObject("Controller" + std::to_string(i), &root)
                          .AddComponent<ProbeController>();
            service->controllers.emplace_back(c);
        }
        // Waking happens here, so awake notes are in `calls` when Build() returns, while start
        // notes follow with the next frame. Tests clear the list to be rid of both.
        root.SetActive(true);
        return *service;
    }

    // One send of every form to Firebase; kEveryForm is what a probe there records.
    std::vector<bool> SendEveryForm(AnalyticsService& service) {
        // The sends stand in a braced list, which C++ evaluates from left to right, so they go out
        // in the order of kEveryForm.
        const auto F = AnalyticsProviderType::Firebase;
        // A local that is gone when this function returns: a held-back purchase arrives intact
        // only if the service has kept a copy.
        RevenueData purchase;
        purchase.ProductID = "gems_pack_small";
        // An empty second part leaves the name as it is, "level"; "3" is joined on with an
        // underscore to give "level_3".
        return {service.SendEventConcat(F, "level", ""),
                service.SendEventConcat(F, "level", "3"),
                service.SendEvent(F, "shop", std::string("chest")),
                service.SendEvent(F, "stage_2", AnalyticsDictionary{{"lvl_up_unit_1", 4}}),
                service.SendEvent(F, "pairs", AnalyticsParams{{"a", 1}, {"b", "x"}}),
                service.SendAdRevenue(F, "ad_rev", AdRevenueData(0.5, "USD")),
                service.SendRevenue(F, "iap", purchase, nullptr),
                service.SendRevenue(F, "iap_values", purchase, &kPurchaseValues)};
    }
    inline static const AnalyticsDictionary kPurchaseValues{{"store", "play"}};
    // One entry per send above, in the same order. Its size also sets how many answers are
    // expected, so a new form has to be added in both places.
    inline static const std::vector<std::string> kEveryForm = {
        "F event level",
        "F event level_3",
        "F event shop = chest",
        R"(F map stage_2 {"lvl_up_unit_1":4})",
        "F pairs pairs 2",
        "F ad ad_rev 0.5",
        "F iap iap gems_pack_small",
        R"(F iap iap_values gems_pack_small {"store":"play"})"};

    std::vector<std::string> calls;
    // Plain pointers to components on engine objects: an entry is dead once its service object is
    // destroyed, and a later probe of the same name replaces it.
    std::map<std::string, ProbeProvider*> probes;
};

// Provider types are bit masks. A stored provider qualifies when its key has no bit outside the
// request, and the first that does receives the send alone. So a key of AM | FB fails a request
// for AM but passes AM | FB | TJ. A None key has no bits and passes any request, whereas a None
// request turns away every key that has a bit.
TEST_F(AnalyticsServiceTest, RequestReachesOnlyTheFirstMatchingProviderInStoredOrder) {
    struct Case {
        std::vector<std::pair<AnalyticsProviderType, std::string>> stored;
        AnalyticsProviderType request;
        std::string expected;  // "" when none qualifies
    };
    const auto AM = AnalyticsProviderType::AppMetrica, FB = AnalyticsProviderType::Firebase,
               TJ = AnalyticsProviderType::Tenjin, NONE = AnalyticsProviderType::None;
    const Case cases[] = {
        {{{AM, "A"}, {FB, "F"}}, AM | FB, "A"},
        {{{FB, "F"}, {AM, "A"}}, AM | FB, "F"},
        {{{AM, "A"}, {FB, "F"}}, FB, "F"},
        {{{AM, "A"}, {FB, "F"}}, TJ, ""},
        {{{AM | FB, "AF"}, {AM, "A"}}, AM, "A"},  // a key with a bit outside the request is skipped
        {{{AM | FB, "AF"}, {AM, "A"}}, AM | FB | TJ, "AF"},
        {{{NONE, "N"}, {AM, "A"}}, AM, "N"},  // a None key matches every request
        {{{AM, "A"}}, NONE, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        calls.clear();
        AnalyticsService& service = Build(c.stored, "Analytics" + std::to_string(n++));
        // Drops the awake note, so that only the send below is compared.
        calls.clear();
        const bool ok = service.SendEvent(c.request, "stage_start");
        EXPECT_EQ(ok, !c.expected.empty());
        if (c.expected.empty())
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, std::vector<std::string>{c.expected + " event stage_start"});
        // A service built while another lives destroys itself, so this one has to be gone, frame
        // included, before the next row is built.
        E().Destroy(&service.gameObject());
        Frames(1);
    }
}

// Nine sends share one frame here and must fit kSendsPerFrame; a held-back send would answer false
// whatever the provider says.
TEST_F(AnalyticsServiceTest, EveryFormIsForwardedAndTheProviderAnswerReturned) {
    AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}});
    Frames(1);
    calls.clear();
    EXPECT_EQ(SendEveryForm(service), std::vector<bool>(kEveryForm.size(), true));
    // The service has to pass on the provider's refusal, not merely report that a provider was
    // found.
    probes["F"]->result = false;
    EXPECT_FALSE(service.SendEvent(AnalyticsProviderType::Firebase, "refused"));
    std::vector<std::string> expected = kEveryForm;
    expected.push_back("F event refused");
    EXPECT_EQ(calls, expected);
}

TEST_F(AnalyticsServiceTest, BurstBeyondTheFrameBudgetGoesOutInOrderOverTheNextFrames) {
    AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}});
    Frames(1);
    calls.clear();
    const auto F = AnalyticsProviderType::Firebase;
    const int K = AnalyticsService::kSendsPerFrame;
    std::vector<std::string> expected;
    int accepted = 0;
    // The <= makes 3K + 1 sends: K go out at once and 2K + 1 wait. The late one below makes 2K +
    // 2, so two full frames leave 2 for the third.
    for (int i = 0; i <= 3 * K; ++i) {
        const std::string name = "e" + std::to_string(i);
        accepted += service.SendEvent(F, name) ? 1 : 0;
        expected.push_back("F event " + name);
    }
    EXPECT_EQ(accepted, K) << "a held-back send answers false";
    EXPECT_EQ(calls.size(), size_t(K));
    EXPECT_EQ(service.QueuedCount(), size_t(2 * K + 1));
    // One warning for the whole burst, not one for each send that waits.
    EXPECT_EQ(CountLog("sends in one frame; later ones wait", engine::LogType::Warning), 1);

    // SDK completions run at the start of a frame, before the queue is walked: with a fresh
    // budget, a send from there still waits behind the older ones.
    E().mainThread.Post([&] { EXPECT_FALSE(service.SendEvent(F, "late")); });
    // Last in the list although it is sent before the queue is walked: a send may not overtake
    // older ones.
    expected.push_back("F event late");
    Frames(1);
    EXPECT_EQ(calls.size(), size_t(2 * K)) << "no frame hands on more than its budget";
    Frames(1);
    EXPECT_EQ(calls.size(), size_t(3 * K));
    Frames(1);
    EXPECT_EQ(service.QueuedCount(), 0u);
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(service.SendEvent(F, "after")) << "once the queue is empty, sends go at once";
    EXPECT_EQ(calls.back(), "F event after");
}

TEST_F(AnalyticsServiceTest, HeldBackSendsKeepTheirArgumentsAndAreLoggedWhenDelivered) {
    AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}});
    Frames(1);
    // Uses up the frame's budget, so that what follows is held back.
    for (int i = 0; i < AnalyticsService::kSendsPerFrame; ++i)
        service.SendEvent(AnalyticsProviderType::Firebase, "filler");
    calls.clear();
    log.clear();
    // No provider has answered yet, so the caller is told false even though the sends will succeed
    // later.
    EXPECT_EQ(SendEveryForm(service), std::vector<bool>(kEveryForm.size(), false));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(CountLog("Send event shop"), 0) << "a line tells the provider's answer";
    Frames(1);
    // One frame delivers them all, which needs a budget of at least the eight sends in kEveryForm.
    EXPECT_EQ(calls, kEveryForm);
    // Reads SUCCESS although the caller got false, because the line is written at delivery with
    // the answer the provider gives then.
    EXPECT_EQ(CountLog("[MorvaskMaster Analytics] Send event shop with value chest in Firebase - "
                       "SUCCESS."),
              1);
    EXPECT_EQ(CountLog("[MorvaskMaster Analytics] Send Revenue event iap_values gems_pack_small in "
                       "Firebase - SUCCESS."),
              1);
}

// A pause or a quit may be the last chance to send, so the queue must not wait for another frame.
// Where the service ends as well, the waiting sends have to reach the provider before it is shut
// down.
TEST_F(AnalyticsServiceTest, PauseQuitAndDestructionDeliverEverySendThatWaits) {
    struct Case {
        const char* name;
        std::function<void(AnalyticsService&)> end;
        std::vector<std::string> tail;  // after the held-back sends
    };
    // A pause leaves the service alive and so has no deinit note; quitting and destruction both
    // end with one.
    const Case cases[] = {
        {"pause", [this](AnalyticsService&) { E().SetPause(true); }, {}},
        {"quit", [this](AnalyticsService&) { E().Quit(); }, {"F deinit"}},
        {"destroy",
         [this](AnalyticsService& s) {
             E().Destroy(&s.gameObject());
             Frames(1);
         },
         {"F deinit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh engine, since the one before may have left it paused or quit.
        Restart();
        calls.clear();
        AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}});
        Frames(1);
        for (int i = 0; i < AnalyticsService::kSendsPerFrame; ++i)
            service.SendEvent(AnalyticsProviderType::Firebase, "filler");
        service.SendEvent(AnalyticsProviderType::Firebase, "waiting_1");
        service.SendEvent(AnalyticsProviderType::Firebase, "waiting_2");
        calls.clear();
        // Pause and quit run no frame here, so their deliveries cannot come from the ordinary walk
        // of the queue.
        c.end(service);
        std::vector<std::string> expected = {"F event waiting_1", "F event waiting_2"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(AnalyticsServiceTest, LinesAreWrittenAfterStartAndOnlyWithTheLoggingSwitch) {
    AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}});
    const auto F = AnalyticsProviderType::Firebase, AF = AnalyticsProviderType::AppMetrica | F;
    // The send itself is not held up by this; only its line is left out.
    service.SendEvent(F, "early");
    EXPECT_EQ(CountLog("[MorvaskMaster Analytics]"), 0) << "not logged before the service starts";
    Frames(1);
    ASSERT_TRUE(service.IsLogging());
    // Start-up lines are dropped, so that the list compared at the end holds the sends alone.
    log.clear();
    // The line names the providers asked for, not the one that took the event: AppMetrica appears
    // although only Firebase is stored.
    service.SendEvent(AF, "stage_start");
    service.SendEvent(AnalyticsProviderType::Tenjin, "stage_start");
    service.SendEvent(F, "shop", std::string("chest"));
    service.SendEvent(F, "stage_2", AnalyticsDictionary{{"upgrades", "x"}, {"lvl", 2}});
    service.SendEvent(F, "p", AnalyticsParams{{"a", 1}});
    AdRevenueData ad(0.01, "USD");
    ad.AdType = AdRevenueData::AdTypeEnum::Interstitial;
    service.SendAdRevenue(F, "ad_rev", ad);
    service.SendAdRevenue(AnalyticsProviderType::Tenjin, "ad_rev", ad);
    RevenueData iap;
    iap.ProductID = "no_ads";
    // Units and a number of decimal places: 299 with 2 is 2.99. The local price, 24900 with 2, is
    // written as 249, without trailing zeros.
    iap.Price = morvask::Decimal::FromUnits(299, 2);
    iap.LocalizedPrice = morvask::Decimal::FromUnits(24900, 2);
    iap.CurrencyCode = "RUB";
    // Gives a failure with a provider present, whose line must show the prices and no "Not found"
    // part.
    probes["F"]->result = false;
    service.SendRevenue(F, "iap", iap, nullptr);
    std::vector<std::string> lines;
    for (auto& [t, m] : log) lines.push_back(m);
    const std::string P = "[MorvaskMaster Analytics] ";
    // The whole list is compared, so order, wording and spacing count, and so would any extra
    // line.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         P + "Send event stage_start in AppMetrica, Firebase - SUCCESS.",
                         P + "Send event stage_start in Tenjin - FAILED. Not found "
                             "AnalyticsProviderType Tenjin.",
                         P + "Send event shop with value chest in Firebase - SUCCESS.",
                         P + "Send event stage_2 with values upgrades, lvl in Firebase - SUCCESS.",
                         P + "Send event p with params in Firebase - SUCCESS.",
                         P + "Send AdRevenue event ad_rev Interstitial in Firebase - "
                             "SUCCESS.Currency is USD",
                         P + "Send AdRevenue event ad_rev Interstitial in Tenjin - FAILED.Not "
                             "found AnalyticsProviderType Tenjin. Currency is USD",
                         P + "Send Revenue event iap no_ads in Firebase - FAILED. Price in USD is "
                             "2.99. Price in RUB is 249"}));
}

TEST_F(AnalyticsServiceTest, LoggingSwitchOffWritesNothing) {
    settings["isAnalyticsServiceLogging"] = false;
    // Needed because SetUp() has already started the engine with logging on.
    Restart();
    AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}});
    Frames(1);
    service.SendEvent(AnalyticsProviderType::Firebase, "a");
    // No provider takes this one, and that failure has to stay silent as well.
    service.SendEvent(AnalyticsProviderType::Tenjin, "b");
    EXPECT_EQ(CountLog("MorvaskMaster"), 0);
}

// An exception from a provider must not reach the game code that sent the event. It becomes a
// false answer and two lines: an error with the exception's text and the usual FAILED line.
TEST_F(AnalyticsServiceTest, ProviderFailureIsCaughtLoggedAndFalse) {
    AnalyticsService& service = Build({{AnalyticsProviderType::AppMetrica, "A"}});
    Frames(1);
    probes["A"]->throws = true;
    bool ok = true;
    EXPECT_NO_THROW(ok = service.SendEvent(AnalyticsProviderType::AppMetrica, "p",
                                           AnalyticsParams{{"a", 1}, {"a", 2}}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountLog("ProbeProvider failed to send p: probe refuses", engine::LogType::Error), 1);
    EXPECT_EQ(CountLog("Send event p with params in AppMetrica - FAILED."), 1);
    probes["A"]->throws = false;
    // One failure does not shut the provider out; the next send reaches it again.
    EXPECT_TRUE(service.SendEvent(AnalyticsProviderType::AppMetrica, "after"));
}

TEST_F(AnalyticsServiceTest, FirstServiceRegistersSurvivesLoadsAndLaterCopiesDestroyThemselves) {
    AnalyticsService& first = Build({{AnalyticsProviderType::Firebase, "F1"}}, "First");
    AnalyticsService& second = Build({{AnalyticsProviderType::Firebase, "F2"}}, "Second");
    // A handle turns false once its object is gone, whereas the reference `second` must not be
    // touched after the frame below.
    engine::Handle<engine::GameObject> secondObject(&second.gameObject());
    EXPECT_EQ(AnalyticsService::Instance(), &first);
    EXPECT_EQ(first.gameObject().scene(), &E().scenes.persistentScene());
    Frames(1);
    EXPECT_FALSE(secondObject) << "the copy destroyed its own object";
    // No F2 entry: the copy gave way before it initialised its own provider.
    EXPECT_EQ(calls, (std::vector<std::string>{"F1 awake", "F1 start"}));
    EXPECT_TRUE(first.IsInitialized());

    E().scenes.CreateScene("Next");
    EXPECT_EQ(AnalyticsService::Instance(), &first);
    calls.clear();
    E().Destroy(&first.gameObject());
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"F1 deinit"});
    // No other service is left for Instance() to find, so it gives null, not the destroyed one.
    EXPECT_EQ(AnalyticsService::Instance(), nullptr);
}

TEST_F(AnalyticsServiceTest, LazyInstanceTakesTheFirstFoundAndDestroysTheOthers) {
    std::vector<engine::GameObject*> objects;
    for (const char* name : {"A", "B"}) {
        engine::GameObject& g = E().CreateObject(name);
        // Inactive objects do not wake, so neither service registers itself and Instance() has to
        // search for one.
        g.SetActive(false);
        g.AddComponent<AnalyticsService>();
        objects.push_back(&g);
    }
    engine::Handle<engine::GameObject> b(objects[1]);
    AnalyticsService* found = AnalyticsService::Instance();
    ASSERT_EQ(found, objects[0]->GetComponent<AnalyticsService>());
    EXPECT_FALSE(found->IsInitialized()) << "the lookup does not initialise";
    // The surplus service's object goes away with this frame, although it never woke.
    Frames(1);
    EXPECT_FALSE(b);
    objects[0]->SetActive(true);
    EXPECT_TRUE(found->IsInitialized()) << "it initialises when it wakes";
}

// Both controllers have the same class, so a lookup by class could not tell them apart. The first
// in order is kept for the lookup and the second is reported as an error.
TEST_F(AnalyticsServiceTest, ControllersAreInitialisedInOrderAndFoundByClass) {
    AnalyticsService& service = Build({{AnalyticsProviderType::Firebase, "F"}}, "Analytics", 2);
    EXPECT_EQ(CountLog("two controllers of class ProbeController", engine::LogType::Error), 1);
    auto* c = service.GetAnalyticsController<ProbeController>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject().name(), "Controller0");
    EXPECT_TRUE(c->IsInitialized());
    EXPECT_EQ(c->AnalyticsService(), &service);
    // An unknown class gives null and an error line, not an exception.
    EXPECT_EQ(service.GetAnalyticsController<UnusedController>(), nullptr);
    EXPECT_EQ(CountLog("Unknown controller type UnusedController", engine::LogType::Error), 1);
    EXPECT_EQ(service.Providers().Count(), 1);
}

}  // namespace
}  // namespace kittest

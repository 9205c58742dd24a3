/*
 * Tests how FirebaseAnalyticsProvider holds events back until the SDK's dependency check succeeds,
 * then sends them in order and in the same form as live ones. Sends made too early return false
 * yet wait in the provider's queue; the check's completion is handed to the main thread, which
 * marks the provider ready and empties that queue. Further tests cover a failed check, the
 * service's per-frame send budget, the queue's size limit and the disabled provider. SDK behaviour
 * is set before the service is built, because the check starts early.
 */
#include <thread>

#include "KitTestSupport.hpp"
#include "kit/analytics/FirebaseAnalyticsProvider.hpp"
#include "port/Threads.hpp"

namespace kittest {
namespace {

using morvask::FirebaseAnalyticsProvider;

constexpr auto F = AnalyticsProviderType::Firebase;

class FirebaseProviderTest : public KitTest {
  protected:
    // The engine must exist before a test body calls SetSdk, which reaches the SDKs through it.
    void SetUp() override { Start(); }

    void SetSdk(const char* setting, const char* value) {
        std::string error;
        // A refused setting ends this helper only; the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(Sdks().Firebase().Set(setting, value, error)) << error;
    }

    // A service whose only provider is Firebase, so the main-thread queue holds nothing else.
    AnalyticsService& BuildFirebaseOnly() {
        engine::GameObject& root = E().CreateObject("Analytics");
        // The root stays inactive until the provider is in the service's list, so the service does
        // not wake with the list still empty.
        root.SetActive(false);
        auto* service = root.AddComponent<AnalyticsService>();
        provider = E().CreateObject("Firebase", &root).AddComponent<FirebaseAnalyticsProvider>();
        service->analyticsProviders.Add(F, engine::Handle<morvask::AnalyticsProvider>(provider));
        root.SetActive(true);
        return *service;
    }

    // The events of the hand-over and queue tests, one of each form.
    void SendOneOfEach(AnalyticsService& service, std::vector<bool>& results) {
        // Before the check has passed, each call adds false to results even though its event is
        // kept.
        results.push_back(service.SendEvent(F, "stage_start"));
        results.push_back(service.SendEvent(F, "shop", std::string("chest_gold")));
        results.push_back(service.SendEvent(
            F, "stage_2", AnalyticsDictionary{{"upgrades", "All_HP_X10"}, {"lvl", 3}}));
        results.push_back(service.SendEvent(F, "tower_hit", AnalyticsParams{{"dmg", 1.5}}));
    }

    // LogEvent lines as {name, params}, in order.
    std::vector<Json> LoggedEvents() {
        // An event logged without parameters gets an empty array here, so a bare event reads as
        // ["stage_start", []] and compares cleanly with the others.
        std::vector<Json> out;
        for (const Json& args : Calls("firebase", "LogEvent"))
            out.push_back({args["name"], args.value("params", Json::array())});
        return out;
    }

    // Set by BuildFirebaseOnly alone and owned by the engine's object, so it must not be used
    // after the engine stops.
    FirebaseAnalyticsProvider* provider = nullptr;
};

TEST_F(FirebaseProviderTest, EventsBeforeTheCheckComeOutAfterItInOrderAndUnchanged) {
    AnalyticsService& service = MakeService();
    auto* firebase = Provider<FirebaseAnalyticsProvider>(service, F);
    ASSERT_TRUE(firebase->IsInitProcess());
    std::vector<bool> early;
    SendOneOfEach(service, early);
    AdRevenueData ad(0.02, "USD");
    ad.AdType = AdRevenueData::AdTypeEnum::Rewarded;
    // Ad revenue sent too early is refused and lost, so the waiting count below is 4 and not 5.
    EXPECT_FALSE(service.SendAdRevenue(F, "ad_revenue", ad));
    EXPECT_EQ(early, std::vector<bool>(4, false));
    EXPECT_EQ(firebase->WaitingCount(), 4u) << "ad revenue is not kept";
    EXPECT_EQ(CountLog("Firebase is not init yet. Event was shop postponed pending completion of "
                       "initialization",
                       engine::LogType::Warning),
              1);
    // Five sends have been made by now, and none of them may start a second check while the first
    // is pending.
    EXPECT_EQ(Calls("firebase", "CheckAndFixDependenciesAsync").size(), 1u)
        << "a check already running is not started again";

    Run(1.0);
    ASSERT_TRUE(firebase->IsInitialized());
    EXPECT_FALSE(firebase->IsInitProcess());
    EXPECT_EQ(firebase->WaitingCount(), 0u);
    const std::vector<std::string> ops = Ops("firebase");
    const auto check = std::find(ops.begin(), ops.end(), "OnDependencyCheck");
    const auto firstLog = std::find(ops.begin(), ops.end(), "LogEvent");
    ASSERT_NE(check, ops.end());
    EXPECT_LT(check, firstLog) << "nothing is logged before the check";
    const std::vector<Json> replayed = LoggedEvents();

    // The same events sent now that the provider is ready must look the same.
    std::vector<bool> late;
    SendOneOfEach(service, late);
    EXPECT_EQ(late, std::vector<bool>(4, true));
    // LoggedEvents returns the whole history: entries 0 to 3 are the replayed events and 4 to 7
    // the same ones sent live, so entry i must equal entry i + 4.
    const std::vector<Json> all = LoggedEvents();
    ASSERT_EQ(replayed.size(), 4u);
    ASSERT_EQ(all.size(), 8u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(all[i], all[i + 4]) << i;
    EXPECT_EQ(replayed[0], Json({"stage_start", Json::array()}));
    EXPECT_EQ(replayed[1], Json::parse(R"(["shop", [["chest_gold", ""]]])"));
    // Parameter values reach Firebase as text, so the number 3 becomes "3" and 1.5 becomes "1.5".
    EXPECT_EQ(replayed[2],
              Json::parse(R"(["stage_2", [["upgrades", "All_HP_X10"], ["lvl", "3"]]])"));
    EXPECT_EQ(replayed[3], Json::parse(R"(["tower_hit", [["dmg", "1.5"]]])"));
    for (const Json& args : Calls("firebase", "LogEvent")) EXPECT_FALSE(args.contains("dropped"));
}

TEST_F(FirebaseProviderTest, CompletionOnAWorkerIsHandedToTheMainThreadBeforeTouchingTheQueue) {
    if (!port::kHasThreads) GTEST_SKIP() << "this build has no threads";
    // With no delay the check is due in the next frame, and the non-blocking mode makes it finish
    // on a worker thread instead of inside that frame.
    SetSdk("check_delay", "0");
    SetSdk("check_blocking", "false");
    AnalyticsService& service = BuildFirebaseOnly();
    std::vector<bool> results;
    SendOneOfEach(service, results);
    ASSERT_EQ(provider->WaitingCount(), 4u);
    // The exact count matters: the loop below takes any pending entry as the worker's, so a stray
    // one would end the wait too soon.
    ASSERT_EQ(E().mainThread.Pending(), 1u) << "only the SDK's scheduled check";

    // This frame's drain runs the scheduled check, which starts the worker.
    E().Frame(1.0f / 60);
    ASSERT_EQ(Calls("firebase", "OnDependencyCheck").size(), 1u);
    // The worker runs in real time, which simulated frames do not advance. The ten-second limit
    // makes a lost completion fail the next assertion instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (E().mainThread.Pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(E().mainThread.Pending(), 1u) << "the worker posted its completion";

    // The worker's completion has run, yet the provider is untouched until the main thread drains.
    EXPECT_FALSE(provider->IsInitialized());
    // Were the completion to change the provider on the worker itself, these values would already
    // differ and the four events would have been logged off the main thread.
    EXPECT_TRUE(provider->IsInitProcess());
    EXPECT_EQ(provider->WaitingCount(), 4u);
    EXPECT_TRUE(LoggedEvents().empty());

    // The second frame drains the posted completion, which marks the provider ready and sends the
    // four waiting events in one go.
    E().Frame(1.0f / 60);
    EXPECT_TRUE(provider->IsInitialized());
    EXPECT_EQ(provider->WaitingCount(), 0u);
    EXPECT_EQ(LoggedEvents().size(), 4u);
}

TEST_F(FirebaseProviderTest, AdRevenueGoesOutAsSixParametersWithASinglePrecisionValue) {
    AnalyticsService& service = MakeService();
    Run(1.0);
    AdRevenueData ad(0.1234567, "USD");
    ad.AdType = AdRevenueData::AdTypeEnum::Interstitial;
    ad.AdNetwork = "Applovin";
    ad.Placement = "win_panel";
    ad.AdUnitId = "rampart-interstitial";
    ASSERT_TRUE(service.SendAdRevenue(F, "ad_impression", ad));
    const std::vector<Json> events = Calls("firebase", "LogEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "ad_impression");
    const Json& p = events[0]["params"];
    ASSERT_EQ(p.size(), 6u);
    // A list of two strings builds a JSON array, not an object, so each parameter is compared as a
    // [name, value] pair. The network goes out as ad_platform and the placement as ad_source.
    EXPECT_EQ(p[0], Json({"ad_platform", "Applovin"}));
    EXPECT_EQ(p[1], Json({"ad_source", "win_panel"}));
    EXPECT_EQ(p[2], Json({"ad_unit_name", "rampart-interstitial"}));
    EXPECT_EQ(p[3], Json({"ad_format", "Interstitial"}));
    EXPECT_EQ(p[4][0], "value");
    // The revenue passes through a float, so the expected number is the float nearest to 0.1234567
    // widened back to double. The comparison is exact and would fail against the double literal.
    EXPECT_EQ(p[4][1].get<double>(), double(0.1234567f));
    EXPECT_EQ(p[5], Json({"currency", "USD"}));
    EXPECT_FALSE(service.SendRevenue(F, "iap", morvask::RevenueData{}, nullptr));
    EXPECT_EQ(CountLog("Not realize for Firebase Analytics Provider. Maybe, in future...",
                       engine::LogType::Warning),
              1);
}

TEST_F(FirebaseProviderTest, FailedCheckKeepsTheQueueAndALaterSendRetries) {
    SetSdk("check_status", "UnavailableUpdating");
    AnalyticsService& service = MakeService();
    auto* firebase = Provider<FirebaseAnalyticsProvider>(service, F);
    service.SendEvent(F, "first");
    Run(1.0);
    EXPECT_EQ(CountLog("Could not resolve all Firebase dependencies: UnavailableUpdating",
                       engine::LogType::Error),
              1);
    EXPECT_FALSE(firebase->IsInitialized());
    // The failed check must clear the in-progress flag, since a later send starts a new check only
    // when none is running.
    EXPECT_FALSE(firebase->IsInitProcess());
    EXPECT_EQ(firebase->WaitingCount(), 1u);

    SetSdk("check_status", "available");
    // This send joins the queue behind "first" and also triggers the second check, which now
    // succeeds and releases both.
    service.SendEvent(F, "second");
    EXPECT_EQ(Calls("firebase", "CheckAndFixDependenciesAsync").size(), 2u);
    Run(1.0);
    ASSERT_TRUE(firebase->IsInitialized());
    const std::vector<Json> events = LoggedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0][0], "first");
    EXPECT_EQ(events[1][0], "second");
}

TEST_F(FirebaseProviderTest, SendsHeldBackByABurstJoinTheWaitingQueueInOrder) {
    AnalyticsService& service = MakeService();
    auto* firebase = Provider<FirebaseAnalyticsProvider>(service, F);
    EXPECT_FALSE(service.SendEvent(F, "first"));
    // The rest of the frame's budget goes to another provider.
    for (int i = 1; i < AnalyticsService::kSendsPerFrame; ++i)
        service.SendEvent(AnalyticsProviderType::AppMetrica, "filler");
    EXPECT_FALSE(service.SendEvent(F, "second"));
    EXPECT_FALSE(service.SendEvent(F, "third", std::string("x")));
    // Two queues are in play: "first" waits in the provider, while "second" and "third" are held
    // by the service and have not reached the provider yet. Both must come out behind "first".
    EXPECT_EQ(firebase->WaitingCount(), 1u);
    EXPECT_EQ(service.QueuedCount(), 2u);
    Run(1.0);
    ASSERT_TRUE(firebase->IsInitialized());
    EXPECT_EQ(service.QueuedCount(), 0u);
    EXPECT_EQ(LoggedEvents(),
              (std::vector<Json>{Json::parse(R"(["first", []])"), Json::parse(R"(["second", []])"),
                                 Json::parse(R"(["third", [["x", ""]]])")}));
}

TEST_F(FirebaseProviderTest, WaitingQueueIsBoundedAndEmptyWhenDisabled) {
    // An hour's delay keeps the check pending for the whole first half, so nothing leaves the
    // queue while it is being filled.
    SetSdk("check_delay", "3600");
    AnalyticsService& service = MakeService();
    auto* firebase = Provider<FirebaseAnalyticsProvider>(service, F);
    const size_t cap = morvask::AnalyticsProvider::kMaxWaitingMessages;
    // The loop runs within one frame, so reaching the cap also relies on the service's per-frame
    // budget being no smaller than the cap.
    for (size_t i = 0; i < cap + 5; ++i) service.SendEvent(F, "e" + std::to_string(i));
    EXPECT_EQ(firebase->WaitingCount(), cap);
    // Five events exceed the cap, yet one warning is expected for them; the postponed message
    // appears only for the events actually kept.
    EXPECT_EQ(CountLog("keeps at most", engine::LogType::Warning), 1);
    EXPECT_EQ(CountLog("postponed pending completion", engine::LogType::Warning), int(cap));

    settings["isFirebaseActive"] = false;
    Restart();
    // Restart has destroyed the earlier service and provider, so both are fetched again here.
    AnalyticsService& off = MakeService();
    EXPECT_FALSE(off.SendEvent(F, "ignored"));
    EXPECT_EQ(Provider<FirebaseAnalyticsProvider>(off, F)->WaitingCount(), 0u);
    Run(1.0);
    EXPECT_TRUE(Calls("firebase", "CheckAndFixDependenciesAsync").empty());
}

}  // namespace
}  // namespace kittest

/*
 * Tests what the AppMetrica and Facebook analytics providers pass to their SDKs, which calls they
 * refuse and how they become ready. Events go in through AnalyticsService, and the assertions read
 * the recorded SDK traffic and the captured log. AppMetrica depends on a separate activation step,
 * which Boot performs before the service exists and one test deliberately delays. Facebook
 * initialises by itself once time runs.
 */
#include "KitTestSupport.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "kit/analytics/AppmetricaAnalyticsProvider.hpp"
#include "kit/analytics/FacebookAnalyticsProvider.hpp"

namespace kittest {
namespace {

constexpr auto AM = AnalyticsProviderType::AppMetrica;

class AppMetricaProviderTest : public KitTest {
  protected:
    // The app as it boots: activation before the first scene, then the service.
    AnalyticsService& Boot() {
        // Activation needs a running engine, so Start comes first; a test that changes settings
        // has to do so before calling Boot.
        Start();
        morvask::AppMetricaActivator::Activate(E());
        AnalyticsService& service = MakeService();
        Frames(1);
        // Traffic() moves the lines still held by the host into the fixture's list, and only then
        // does clear() discard them. With clear() alone, the start-up calls would turn up in the
        // test's first query.
        Traffic();
        traffic.clear();
        return service;
    }
};

TEST_F(AppMetricaProviderTest, PurchaseReachesTheSdkInExactMillionths) {
    AnalyticsService& service = Boot();
    morvask::RevenueData purchase;
    purchase.ProductID = "gems_pack_medium";
    // 4.99 times 1,000,000 is compared as the whole number 4990000, so a price off by a single
    // millionth fails.
    purchase.LocalizedPrice = Decimal::FromDouble(4.99);
    purchase.CurrencyCode = "EUR";
    purchase.Payload = "{}";
    purchase.Data = R"({"orderId":"GPA.1"})";
    purchase.Signature = "c2ln";
    purchase.TransactionID = "GPA.1";
    ASSERT_TRUE(service.SendRevenue(AM, "iap", purchase, nullptr));
    const std::vector<std::string> ops = Ops("appmetrica");
    EXPECT_EQ(ops, (std::vector<std::string>{"ReportRevenue", "SendEventsBuffer"}));
    const Json r = Calls("appmetrica", "ReportRevenue").at(0);
    EXPECT_EQ(r["price_micros"], 4990000);
    EXPECT_EQ(r["currency"], "EUR");
    EXPECT_EQ(r["product_id"], "gems_pack_medium");
    // The test never sets a quantity, so 1 is what the provider reports by default.
    EXPECT_EQ(r["quantity"], 1);
    EXPECT_EQ(r["receipt"]["transaction_id"], "GPA.1");
    // The traffic line records that a signature was present, not the signature itself.
    EXPECT_EQ(r["receipt"]["signature_set"], true);
}

TEST_F(AppMetricaProviderTest, EventFormsBecomeJsonParameters) {
    AnalyticsService& service = Boot();
    EXPECT_TRUE(service.SendEvent(AM, "stage_start"));
    EXPECT_TRUE(service.SendEvent(AM, "stage_finish", std::string("Level_3")));
    EXPECT_TRUE(service.SendEvent(AM, "stage_1", AnalyticsDictionary{{"lvl_up_unit_2", 5}}));
    EXPECT_TRUE(service.SendEvent(AM, "p", AnalyticsParams{{"a", "x"}, {"b", 2.5}}));
    const std::vector<Json> events = Calls("appmetrica", "ReportEvent");
    ASSERT_EQ(events.size(), 4u);
    // A bare event carries no params key at all, which differs from carrying an empty object.
    EXPECT_FALSE(events[0].contains("params"));
    // A single string becomes a parameter name with an empty value. Numbers stay numbers in the
    // two forms below, where Firebase would get them as text.
    EXPECT_EQ(events[1]["params"], Json::parse(R"({"Level_3": ""})"));
    EXPECT_EQ(events[2]["params"], Json::parse(R"({"lvl_up_unit_2": 5})"));
    EXPECT_EQ(events[3]["params"], Json::parse(R"({"a": "x", "b": 2.5})"));
    EXPECT_EQ(Calls("appmetrica", "SendEventsBuffer").size(), 4u) << "each report is sent at once";
}

TEST_F(AppMetricaProviderTest, RepeatedPairNameIsRefusedWithoutReachingTheCaller) {
    AnalyticsService& service = Boot();
    // Starts as true so that the check below passes only if SendEvent really returned false.
    bool ok = true;
    // AnalyticsParams is a list of pairs and can hold the name "a" twice, but the JSON parameters
    // cannot. The provider has to turn that clash into one error line and a false result, with
    // nothing reported to the SDK.
    EXPECT_NO_THROW(ok = service.SendEvent(AM, "p", AnalyticsParams{{"a", 1}, {"a", 2}}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountLog("An item with the same key has already been added. Key: a",
                       engine::LogType::Error),
              1);
    EXPECT_TRUE(Calls("appmetrica", "ReportEvent").empty());
}

TEST_F(AppMetricaProviderTest, AdRevenueKindAndFieldsMapByName) {
    AnalyticsService& service = Boot();
    struct Case {
        AdRevenueData::AdTypeEnum kind;
        const char* sdkKind;
    };
    using K = AdRevenueData::AdTypeEnum;
    for (const Case& c : {Case{K::Interstitial, "Interstitial"}, Case{K::Rewarded, "Rewarded"},
                          Case{K::Banner, "Banner"}, Case{K::Mrec, "Mrec"},
                          Case{K::Native, "Native"}, Case{K::Other, "Other"}}) {
        AdRevenueData ad(0.0125, "USD");
        ad.AdType = c.kind;
        ad.AdNetwork = "Applovin";
        ad.AdUnitId = "rampart-interstitial";
        ad.Placement = "win_panel";
        ad.Precision = "exact";
        ad.Payload = std::map<std::string, std::string>{{"k", "v"}};
        EXPECT_TRUE(service.SendAdRevenue(AM, "ad_revenue", ad));
        // Reports pile up over the loop, so back() picks the one sent in this round.
        const Json r = Calls("appmetrica", "ReportAdRevenue").back();
        EXPECT_EQ(r["ad_type"], c.sdkKind);
        EXPECT_EQ(r["revenue"], 0.0125);
        EXPECT_EQ(r["ad_network"], "Applovin");
        EXPECT_EQ(r["ad_unit_id"], "rampart-interstitial");
        EXPECT_EQ(r["ad_placement_name"], "win_panel");
        EXPECT_EQ(r["precision"], "exact");
        EXPECT_EQ(r["payload"]["k"], "v");
    }
}

TEST_F(AppMetricaProviderTest, BeforeActivationEventsAreDroppedAndActivationIsNoticedLater) {
    Start();
    AnalyticsService& service = MakeService();
    auto* provider = Provider<morvask::AppmetricaAnalyticsProvider>(service, AM);
    Frames(1);
    EXPECT_TRUE(provider->IsEnabled());
    EXPECT_FALSE(provider->IsInitialized());
    // Enabled but not yet activated, the provider loses this event for good: after activation only
    // "kept" appears in the traffic.
    EXPECT_FALSE(service.SendEvent(AM, "lost"));
    EXPECT_EQ(provider->WaitingCount(), 0u) << "AppMetrica drops, it does not queue";
    morvask::AppMetricaActivator::Activate(E());
    // No frame runs between the activation and this call, so the send itself has to notice that
    // the SDK is now active.
    EXPECT_TRUE(service.SendEvent(AM, "kept"));
    EXPECT_TRUE(provider->IsInitialized());
    const std::vector<Json> events = Calls("appmetrica", "ReportEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "kept");
}

TEST_F(AppMetricaProviderTest, ExceptionLinesAreReportedOnlyWithExceptionReporting) {
    for (bool reporting : {true, false}) {
        SCOPED_TRACE(reporting);
        settings["exceptionReporting"] = reporting;
        // Restart writes the changed settings to disk before the new engine reads them, and clears
        // traffic and log so each round counts its own errors. In the first round there is no
        // engine to stop, which StopEngine tolerates.
        Restart();
        morvask::AppMetricaActivator::Activate(E());
        MakeService();
        Frames(1);
        engine::Debug::LogException("NullReference in BattleManager");
        // This line must stay unreported in both rounds, which is why one error is expected and
        // not two.
        engine::Debug::LogError("an error, not an exception");
        const std::vector<Json> errors = Calls("appmetrica", "ReportError");
        ASSERT_EQ(errors.size(), reporting ? 1u : 0u);
        if (reporting) {
            EXPECT_EQ(errors[0]["message"], "NullReference in BattleManager");
        }
    }
}

TEST_F(AppMetricaProviderTest, SessionFollowsThePauseStateWithoutRepeats) {
    Boot();
    E().SetPause(true);
    E().SetPause(true);
    E().SetPause(false);
    E().SetPause(false);
    // Four pause calls contain two real changes of state, and Boot has already discarded the
    // start-up traffic, so exactly these two operations remain.
    EXPECT_EQ(Ops("appmetrica"), (std::vector<std::string>{"PauseSession", "ResumeSession"}));
}

class FacebookProviderTest : public KitTest {};

TEST_F(FacebookProviderTest, InitialisesAndActivatesButRefusesEvents) {
    Start();
    AnalyticsService& service = MakeService();
    auto* facebook =
        Provider<morvask::FacebookAnalyticsProvider>(service, AnalyticsProviderType::Facebook);
    // Creating the service does not finish the initialisation; it completes while the following
    // second runs.
    EXPECT_FALSE(facebook->IsInitialized());
    Run(1.0);
    EXPECT_TRUE(facebook->IsInitialized());
    EXPECT_EQ(Ops("facebook"), (std::vector<std::string>{"Init", "OnInitComplete", "ActivateApp"}));
    EXPECT_FALSE(service.SendEvent(AnalyticsProviderType::Facebook, "stage_start"));
    EXPECT_FALSE(service.SendAdRevenue(AnalyticsProviderType::Facebook, "ad", AdRevenueData()));
    // One warning for each of the two refused sends, although the provider is initialised by then.
    EXPECT_EQ(CountLog("Not realize for facebook analytics", engine::LogType::Warning), 2);
}

TEST_F(FacebookProviderTest, FailedInitialisationIsLoggedAndLeavesItUnready) {
    Start();
    std::string error;
    // The failure is set before the service is created, so the provider's first initialisation
    // already meets it.
    ASSERT_TRUE(Sdks().Facebook().Set("init_failure", "1", error)) << error;
    AnalyticsService& service = MakeService();
    Run(1.0);
    EXPECT_FALSE(
        Provider<morvask::FacebookAnalyticsProvider>(service, AnalyticsProviderType::Facebook)
            ->IsInitialized());
    EXPECT_EQ(CountLog("Failed to Initialize the Facebook SDK", engine::LogType::Error), 1);
    // ActivateApp belongs to the success path and must not follow a failed initialisation.
    EXPECT_TRUE(Calls("facebook", "ActivateApp").empty());
}

}  // namespace
}  // namespace kittest

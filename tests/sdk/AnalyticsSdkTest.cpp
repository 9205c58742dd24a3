/*
 * Drives the AppMetrica, Facebook, Tenjin and mediation SDK objects through a fake host and checks
 * the traffic lines they leave there. The tests call an SDK, move the fake clock by hand where the
 * SDK answers later, then read the recorded arguments back by SDK and operation name. Refused
 * calls are recorded too, with a "dropped" reason, so the indexes into the lines count them as
 * well. Failures, latency and lost connections are set up through each SDK's Set call, which
 * reports a bad setting in its error text.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FakeEnvironment.hpp"
#include "sdk/AppMetricaSdk.hpp"
#include "sdk/FacebookSdk.hpp"
#include "sdk/MediationSdk.hpp"
#include "sdk/TenjinSdk.hpp"

namespace {

TEST(AppMetricaSdk, ReportsBeforeActivationOrWithoutAKeyAreDropped) {
    sdk_test::FakeEnvironment env;
    sdk::AppMetricaSdk metrica{env};
    metrica.ReportEvent("early");
    metrica.Activate({});  // no key
    EXPECT_FALSE(metrica.IsActivated());
    metrica.ReportEvent("still_early");
    sdk::AppMetricaConfig config;
    config.apiKey = "metrica-key-42";
    config.firstActivationAsUpdate = true;
    metrica.Activate(config);
    EXPECT_TRUE(metrica.IsActivated());
    metrica.ReportEvent("on_time");
    const auto events = env.Lines("appmetrica", "ReportEvent");
    // All three reports leave a line; being dropped shows only in the arguments.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["args"]["dropped"], "not activated");
    EXPECT_EQ(events[1]["args"]["dropped"], "not activated");
    EXPECT_FALSE(events[2]["args"].contains("dropped"));
    // Index 1 is the second Activate, since the call without a key was recorded as well.
    EXPECT_EQ(env.Lines("appmetrica", "Activate")[1]["args"]["first_activation_as_update"], true);
}

// Text that parses is stored as JSON under "params", so the 3 comes back as a number. Text that
// does not parse is kept unchanged under "params_text" next to an "invalid" mark, and the event is
// still recorded.
TEST(AppMetricaSdk, ParametersAreRecordedAsJsonOrMarkedInvalid) {
    sdk_test::FakeEnvironment env;
    sdk::AppMetricaSdk metrica{env};
    metrica.Activate({.apiKey = "metrica-key-42"});
    metrica.ReportEvent("stage_1", R"({"lvl_up_unit_1":3})");
    metrica.ReportEvent("broken", "{not json");
    const auto events = env.Lines("appmetrica", "ReportEvent");
    EXPECT_EQ(events[0]["args"]["params"]["lvl_up_unit_1"], 3);
    EXPECT_EQ(events[1]["args"]["params_text"], "{not json");
    EXPECT_TRUE(events[1]["args"].contains("invalid"));
}

TEST(AppMetricaSdk, RevenueRecordsKeepTheirAmounts) {
    sdk_test::FakeEnvironment env;
    sdk::AppMetricaSdk metrica{env};
    metrica.Activate({.apiKey = "metrica-key-42"});
    sdk::AppMetricaRevenue purchase;
    purchase.priceMicros = 4'990'000;
    purchase.currency = "EUR";
    purchase.productId = "gems_small";
    purchase.receipt = {"{\"orderId\":\"1\"}", "c2ln", "GPA.1"};
    metrica.ReportRevenue(purchase);
    sdk::AppMetricaAdRevenue ad;
    ad.adRevenue = 0.0125;
    ad.currency = "USD";
    ad.adType = sdk::AppMetricaAdType::Interstitial;
    metrica.ReportAdRevenue(ad);
    const auto revenue = env.Lines("appmetrica", "ReportRevenue").at(0)["args"];
    // The amount stays a whole number of millionths: 4'990'000 is 4.99 EUR.
    EXPECT_EQ(revenue["price_micros"], 4'990'000);
    EXPECT_EQ(revenue["currency"], "EUR");
    EXPECT_EQ(revenue["receipt"]["transaction_id"], "GPA.1");
    // The line tells that a signature was given through a flag.
    EXPECT_EQ(revenue["receipt"]["signature_set"], true);
    const auto adLine = env.Lines("appmetrica", "ReportAdRevenue").at(0)["args"];
    EXPECT_EQ(adLine["ad_type"], "Interstitial");
    // Compared exactly, so rounding or scaling the ad revenue on its way to the line would fail
    // here.
    EXPECT_EQ(adLine["revenue"], 0.0125);
}

TEST(AppMetricaSdk, BufferIsSentOnlyWhenReachable) {
    sdk_test::FakeEnvironment env;
    sdk::AppMetricaSdk metrica{env};
    metrica.Activate({.apiKey = "metrica-key-42"});
    std::string error;
    ASSERT_TRUE(metrica.Set("reachable", "false", error)) << error;
    metrica.ReportEvent("a");
    metrica.ReportEvent("b");
    metrica.SendEventsBuffer();
    ASSERT_TRUE(metrica.Set("reachable", "true", error)) << error;
    metrica.SendEventsBuffer();
    metrica.SendEventsBuffer();
    const auto flushes = env.Lines("appmetrica", "SendEventsBuffer");
    // The whole object is compared, so an added field would fail too. Nothing is sent while
    // unreachable and both events stay pending.
    EXPECT_EQ(flushes[0]["args"], nlohmann::json::parse(R"({"sent":0,"pending":2})"));
    EXPECT_EQ(flushes[1]["args"]["sent"], 2);
    // The second flush took both events out of the buffer, so a repeated flush sends none of them
    // again.
    EXPECT_EQ(flushes[2]["args"]["sent"], 0);
}

TEST(FacebookSdk, InitCompletesAfterLatencyAndMayFail) {
    struct Case {
        const char* failure;
        bool initialized;
    };
    // Each case gets its own environment and SDK, so neither the clock nor the init state carries
    // over.
    for (const Case c : {Case{"0", true}, Case{"1", false}}) {
        sdk_test::FakeEnvironment env;
        sdk::FacebookSdk facebook{env};
        std::string error;
        ASSERT_TRUE(facebook.Set("init_failure", c.failure, error)) << error;
        ASSERT_TRUE(facebook.Set("latency", "1", error)) << error;
        int completions = 0;
        bool initializedInCompletion = false;
        facebook.Init([&] {
            ++completions;
            // Read inside the callback, because the state must already be settled when the
            // completion runs, not just afterwards.
            initializedInCompletion = facebook.IsInitialized();
        });
        env.Advance(0.5);
        EXPECT_EQ(completions, 0);
        env.Advance(0.5);
        // The two half seconds add up to the latency of 1, and a callback due exactly at the new
        // time runs. It runs once for a failed init too.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(initializedInCompletion, c.initialized) << c.failure;
        facebook.ActivateApp();
        // Relies on ActivateApp having written the newest line.
        EXPECT_EQ(env.lines.back()["args"].contains("dropped"), !c.initialized);
    }
}

// Holds an initialized mediation SDK and a Tenjin SDK linked to it. The member order matters:
// tenjin is given the address of ads and both are built on env, so tenjin has to be destroyed
// first and env last.
class TenjinSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ads.SetSdkKey("ads-key-0000");
        ads.Initialize();
        env.Advance(1);
    }

    // Shows one interstitial to its end.
    void ShowOneAd() {
        // The clock has to move between load and show for the ad to be ready, and again after the
        // show for it to run to its end.
        ads.LoadInterstitial("int");
        env.Advance(1);
        ads.ShowInterstitial("int", "menu");
        env.Advance(10);
    }

    sdk_test::FakeEnvironment env;
    sdk::MediationSdk ads{env};
    sdk::TenjinSdk tenjin{env, &ads};
};

TEST_F(TenjinSdkTest, CallsWithoutAnInstanceAreDropped) {
    EXPECT_EQ(tenjin.GetInstance(""), nullptr);
    tenjin.Connect();
    tenjin.SendEvent("early");
    EXPECT_EQ(env.Lines("tenjin", "SendEvent")[0]["args"]["dropped"], "no instance");
    sdk::TenjinSdk* instance = tenjin.GetInstance("tenjin-key-777");
    ASSERT_EQ(instance, &tenjin);
    // A later call with another key returns the existing instance instead of making a second one.
    EXPECT_EQ(tenjin.GetInstance("another-key-8"), instance);
    instance->SetAppStoreType(sdk::AppStoreType::GooglePlay);
    instance->Connect();
    instance->SendEvent("ad_revenue", "0.0125");
    const auto event = env.Lines("tenjin", "SendEvent")[1]["args"];
    EXPECT_FALSE(event.contains("dropped"));
    EXPECT_EQ(event["value"], "0.0125");
}

TEST_F(TenjinSdkTest, EachImpressionSubscriptionSendsEveryImpressionOnce) {
    tenjin.GetInstance("tenjin-key-777");
    ShowOneAd();
    EXPECT_EQ(env.Count("tenjin", "AdImpression"), 0u);
    tenjin.SubscribeMediationImpressions();
    ShowOneAd();
    // The ad shown before subscribing is not delivered afterwards; only the second one counts.
    EXPECT_EQ(env.Count("tenjin", "AdImpression"), 1u);
    const auto line = env.Lines("tenjin", "AdImpression")[0]["args"];
    EXPECT_EQ(line["kind"], "interstitial");
    EXPECT_EQ(line["placement"], "menu");
    tenjin.SubscribeMediationImpressions();  // subscribing on every connect doubles them
    ShowOneAd();
    // Two subscriptions each report the third ad: 1 + 2 = 3.
    EXPECT_EQ(env.Count("tenjin", "AdImpression"), 3u);
}

TEST_F(TenjinSdkTest, AttributionInfoArrivesAfterLatencyAndIsEmptyOffline) {
    tenjin.GetInstance("tenjin-key-777");
    std::string error;
    ASSERT_TRUE(tenjin.Set("network", "facebook", error)) << error;
    std::vector<std::map<std::string, std::string>> got;
    tenjin.GetAttributionInfo([&](const auto& data) { got.push_back(data); });
    // Shorter than the default latency, so the answer must not have come yet.
    env.Advance(0.1);
    EXPECT_TRUE(got.empty());
    env.Advance(1);
    ASSERT_TRUE(tenjin.Set("reachable", "false", error)) << error;
    tenjin.GetAttributionInfo([&](const auto& data) { got.push_back(data); });
    env.Advance(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].at("ad_network"), "facebook");
    // Being offline does not suppress the callback; it arrives with an empty map.
    EXPECT_TRUE(got[1].empty());
}

// Tenjin subscribes and is destroyed before the ad is shown. Mediation must still record the paid
// impression, while the ended subscription must neither add a line nor be called on the destroyed
// object.
TEST(TenjinSdkLifetime, ImpressionLinkEndsWithTheStandIn) {
    sdk_test::FakeEnvironment env;
    sdk::MediationSdk ads{env};
    ads.SetSdkKey("ads-key-0000");
    ads.Initialize();
    env.Advance(1);
    {
        sdk::TenjinSdk tenjin{env, &ads};
        tenjin.GetInstance("tenjin-key-777");
        tenjin.SubscribeMediationImpressions();
    }
    ads.LoadInterstitial("int");
    env.Advance(1);
    ads.ShowInterstitial("int");
    env.Advance(10);
    EXPECT_EQ(env.Count("ads", "OnAdRevenuePaid"), 1u);
    EXPECT_EQ(env.Count("tenjin", "AdImpression"), 0u);
}

}  // namespace

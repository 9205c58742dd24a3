/*
 * Checks that a request for a rewarded or interstitial ad calls its callback exactly once,
 * whatever happens to the ad on the way. One parameterised test runs a table of cases, and each
 * case supplies optional steps that change the settings, the SDK's behaviour, the service or the
 * moment the ad is up. The steps run at fixed points, because settings must be in place before
 * Start and SDK behaviour before the service is created. Two cases use a provider that throws,
 * which leaves the service alone to finish the request.
 */
#include <functional>
#include <optional>
#include <stdexcept>

#include "AdsTestSupport.hpp"

namespace kittest {
namespace {

// Says it has every kind ready and throws when asked to show one.
class ThrowingProvider : public morvask::AdsProvider {
  public:
    RR_COMPONENT(ThrowingProvider)
    morvask::AdsProviderType ProviderType() const override {
        return morvask::AdsProviderType::None;
    }
    // Always ready, so the service gets as far as calling a Show method, which is where the
    // exception comes from.
    bool IsAdsReady(AdType) override { return true; }
    // The callback is dropped unused, as in the other Show methods, so the one call the test
    // expects has to come from the service.
    void ShowInterstitial(std::function<void()>, const std::string&) override {
        throw std::runtime_error("no interstitial today");
    }
    void ShowRewarded(std::function<void(bool)>, const std::string&) override {
        throw std::runtime_error("no rewarded today");
    }
    void ShowAppOpen(std::function<void()>, const std::string&) override {
        throw std::runtime_error("no app-open today");
    }
    bool TryShowBanner(const std::string&) override { return false; }
    bool TryShowAd(AdType, std::function<void(bool)>, const std::string&) override { return false; }
    bool TryHideAd(AdType, std::function<void(bool)>) override { return false; }
    void LoadAd(AdType) override {}
    void LoadAd(AdType, std::function<void()>) override {}
};

// The table's steps drive the fixture from outside.
class AdsCallbackPathTest : public AdsTest {
  public:
    using AdsTest::clock;
    using AdsTest::CountOps;
    using AdsTest::E;
    using AdsTest::Run;
    using AdsTest::Sdks;
    using AdsTest::SetSdk;
    using AdsTest::settings;
};

// One row of the table. A step left as {} is an empty function, which the test skips; the steps
// run in the order they are declared.
struct PathCase {
    const char* name;
    AdType kind;  // Interstitial or Rewarded
    // Before Start: settings.
    std::function<void(AdsCallbackPathTest&)> configure;
    // After Start, before the service exists: SDK behaviour.
    std::function<void(AdsCallbackPathTest&)> setup;
    // After the SDK is up and the ads have loaded.
    std::function<void(AdsCallbackPathTest&, AdsService&)> prepare;
    // Right after the request, while an ad may be on screen.
    std::function<void(AdsCallbackPathTest&, AdsService&)> during;
    // Left as nullopt for interstitials, whose callback carries no value.
    std::optional<bool> rewarded;  // the rewarded callback's value
    bool providerAsked;            // onAdShowComplete raised
    // Has a default, so only the rows that swap in the throwing provider need to give it.
    bool throwingProvider = false;
};

// The second of running lets the ad get on screen first. A failed ASSERT here leaves only this
// helper; the test goes on and is still reported as failed.
void CloseEarly(AdsCallbackPathTest& t, AdsService&) {
    t.Run(1);
    ASSERT_TRUE(t.Sdks().Ads().CloseShowingAd());
}

// The player leaves the app while the ad runs and comes back long after the app-open cooldown.
void Background(AdsCallbackPathTest& t, AdsService&) {
    t.Run(0.5);
    t.E().SetPause(true);
    // 600 s is well past the 60 s app-open cooldown the test sets, so the cooldown cannot be what
    // holds an app-open ad back on return.
    t.clock->Advance(std::chrono::seconds(600));
    t.Run(1);
    t.E().SetPause(false);
    t.E().SetFocus(true);
}

// Some outcomes are easy to get backwards. A rewarded ad that fails to display still pays out,
// while one that was never ready does not. Test mode pays out without asking the provider. A
// no-ads reason stops interstitials but not rewarded ads.
const PathCase kPaths[] = {
    {"rewarded_shown", AdType::Rewarded, {}, {}, {}, {}, true, true},
    {"rewarded_closed_early", AdType::Rewarded, {}, {}, {}, CloseEarly, false, true},
    {"rewarded_display_failure",
     AdType::Rewarded,
     {},
     [](AdsCallbackPathTest& t) { t.SetSdk("show_failure_rewarded", "1"); },
     {},
     {},
     true,
     true},
    {"rewarded_no_ad_ready",
     AdType::Rewarded,
     {},
     [](AdsCallbackPathTest& t) { t.SetSdk("fill_rewarded", "0"); },
     {},
     {},
     false,
     false},
    {"rewarded_test_mode",
     AdType::Rewarded,
     {},
     {},
     [](AdsCallbackPathTest&, AdsService& ads) { ads.SetIsTestModeActive(true); },
     {},
     true,
     false},
    {"rewarded_ignores_no_ads_reason",
     AdType::Rewarded,
     {},
     {},
     [](AdsCallbackPathTest&, AdsService& ads) { ads.AddNoAdsReason("purchased"); },
     {},
     true,
     true},
    {"rewarded_app_backgrounded", AdType::Rewarded, {}, {}, {}, Background, true, true},
    {"rewarded_provider_throws", AdType::Rewarded, {}, {}, {}, {}, false, true, true},
    {"interstitial_shown",
     AdType::Interstitial,
     {},
     {},
     {},
     // The impression (revenue) arrives while the ad is up: no completion yet.
     [](AdsCallbackPathTest& t, AdsService&) {
         // The revenue event has arrived and the ad is still up, which is the state in which an
         // early completion would show.
         t.Run(1);
         ASSERT_TRUE(t.Sdks().Ads().CurrentAd().has_value());
         ASSERT_EQ(t.CountOps("OnAdRevenuePaid"), 1);
     },
     std::nullopt,
     true},
    {"interstitial_cooldown",
     AdType::Interstitial,
     [](AdsCallbackPathTest& t) {
         // Both cooldowns are set, so the request, made about 3 s in, is held back whether or not
         // this counts as the first session.
         t.settings["firstSessionInterstitialPlayCooldown"] = 600;
         t.settings["interstitialPlayCooldown"] = 600;
     },
     {},
     {},
     {},
     std::nullopt,
     false},
    {"interstitial_no_ad_ready",
     AdType::Interstitial,
     {},
     [](AdsCallbackPathTest& t) { t.SetSdk("fill_interstitial", "0"); },
     {},
     {},
     std::nullopt,
     false},
    {"interstitial_display_failure",
     AdType::Interstitial,
     {},
     [](AdsCallbackPathTest& t) { t.SetSdk("show_failure_interstitial", "1"); },
     {},
     {},
     std::nullopt,
     true},
    {"interstitial_no_ads_reason",
     AdType::Interstitial,
     {},
     {},
     [](AdsCallbackPathTest&, AdsService& ads) { ads.AddNoAdsReason("purchased"); },
     {},
     std::nullopt,
     false},
    {"interstitial_test_mode",
     AdType::Interstitial,
     {},
     {},
     [](AdsCallbackPathTest&, AdsService& ads) { ads.SetIsTestModeActive(true); },
     {},
     std::nullopt,
     false},
    {"interstitial_closed_early", AdType::Interstitial, {}, {}, {}, CloseEarly, std::nullopt, true},
    {"interstitial_app_backgrounded",
     AdType::Interstitial,
     {},
     {},
     {},
     Background,
     std::nullopt,
     true},
    {"interstitial_provider_throws",
     AdType::Interstitial,
     {},
     {},
     {},
     {},
     std::nullopt,
     true,
     true},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase. Failures then print the case name instead of raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackPath : public AdsCallbackPathTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(CallbackPath, CallsBackExactlyOnce) {
    const PathCase& c = GetParam();
    // App-open ads are switched on with a short cooldown so that the check for none at the end
    // means something. The case's own settings come after these and can override them.
    settings["isAppOpenAdsActive"] = true;
    settings["isApplovinOpenAdsActive"] = true;
    settings["appOpenAdsCooldown"] = 60;
    if (c.configure) c.configure(*this);
    Start();
    E().application.internetReachable = true;  // the self-promotion provider stays out of it
    game->registry.Register<ThrowingProvider>("ThrowingProvider");
    if (c.setup) c.setup(*this);

    AdsService* ads = nullptr;
    if (c.throwingProvider) {
        engine::GameObject& g = E().CreateObject("ThrowingAds");
        // Kept inactive until the provider list is filled, so the service does not start without
        // its provider.
        g.SetActive(false);
        auto* thrower = g.AddComponent<ThrowingProvider>();
        ads = g.AddComponent<AdsService>();
        ads->adsProviders = {engine::Handle<morvask::AdsProvider>(thrower)};
        g.SetActive(true);
    } else {
        ads = &MakeAds();
    }
    // Time for the SDK to come up and load its ads; prepare relies on that.
    Run(3);
    if (c.prepare) c.prepare(*this, *ads);

    int completes = 0;
    auto completeSub = ads->onAdShowComplete.Subscribe([&](AdType, bool) { ++completes; });
    int calls = 0;
    // Empty until the callback runs, which tells a call with false from no call at all.
    std::optional<bool> result;
    if (c.kind == AdType::Rewarded) {
        ads->ShowRewarded([&](bool ok) {
            ++calls;
            result = ok;
        });
    } else {
        ads->ShowInterstitial([&] { ++calls; });
    }
    if (c.during) {
        c.during(*this, *ads);
        if (std::string(c.name) == "interstitial_shown") {
            EXPECT_EQ(calls, 0) << "completed while the ad was still on screen";
        }
    }
    // Long enough for the ad to end by itself and for a second, unwanted callback to be counted.
    Run(30);

    EXPECT_EQ(calls, 1) << c.name << "\n" << LogText();
    if (c.kind == AdType::Rewarded) {
        EXPECT_EQ(result, c.rewarded) << c.name;
    }
    // A failed display still raises the event once. A throwing provider raises none, even though
    // it was asked.
    EXPECT_EQ(completes, c.providerAsked && !c.throwingProvider ? 1 : 0) << c.name;
    EXPECT_FALSE(ads->IsAdInProgress()) << c.name;
    // Returning from the background after our own ad never brings another ad.
    EXPECT_EQ(CountOps("ShowAppOpenAd"), 0) << c.name;
    if (c.throwingProvider) {
        EXPECT_EQ(CountLog("ThrowingAds failed in Show", engine::LogType::Error), 1) << LogText();
    }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ads, CallbackPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kittest

/*
 * Drives the ads service through simulated time and judges it by its own answers and by the SDK
 * calls recorded on the way. Settings are changed before the engine starts; then Ready() makes the
 * service, or Start() and MakeAds() do where something has to be set in between. Requests follow,
 * with Run() after them because loading, showing and rewarding take time. A callback that arrives
 * without a Run() belongs to a refused request.
 */
#include <chrono>

#include "AdsTestSupport.hpp"
#include "PrefsOnDisk.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/MorvaskSettings.hpp"

namespace kittest {
namespace {

class AdsServiceTest : public AdsTest {
  protected:
    // Leaves the app for `seconds` of wall time and comes back.
    void Background(int seconds) {
        // The clock has to move between pause and resume, because that absence is what the
        // app-open cooldown is held against: with a cooldown of 60, an absence of 59 s brings no
        // ad and 61 s brings one.
        E().SetPause(true);
        clock->Advance(std::chrono::seconds(seconds));
        Frames(2);
        E().SetPause(false);
        // Focus returns as a second signal after the resume; the app-open test expects a single ad
        // in spite of both.
        E().SetFocus(true);
        Frames(2);
    }
};

// After Ready()'s 3 s and Run(60) about 63 s have passed: more than the regular 60 but less than
// the first-session 120, so only the longer cooldown can explain the refusal. The refused request
// still switches the cooldown to 60, and the same 63 s are then enough, which is why the ad is
// ready without further waiting.
TEST_F(AdsServiceTest, FirstSessionUsesTheLongerCooldownUntilTheFirstRequest) {
    settings["firstSessionInterstitialPlayCooldown"] = 120;
    settings["interstitialPlayCooldown"] = 60;
    AdsService& ads = Ready();
    E().application.internetReachable = true;
    EXPECT_FLOAT_EQ(ads.InterstitialCooldown(), 120);
    Run(60);
    EXPECT_FALSE(ads.IsAdReady(AdType::Interstitial)) << "60 s into the first session";
    int calls = 0;
    ads.ShowInterstitial([&] { ++calls; });
    EXPECT_EQ(calls, 1) << "a request inside the cooldown calls back at once";
    EXPECT_EQ(CountOps("ShowInterstitial"), 0);
    EXPECT_FLOAT_EQ(ads.InterstitialCooldown(), 60) << "the first request switches to the regular";
    EXPECT_TRUE(ads.IsAdReady(AdType::Interstitial));

    // The next launch is no first session.
    Restart();
    // Only state kept across Restart() can tell the service this, so 60 is expected before any
    // request of this launch.
    AdsService& again = Ready();
    EXPECT_FLOAT_EQ(again.InterstitialCooldown(), 60);
}

TEST_F(AdsServiceTest, ShownInterstitialRestartsTheCooldown) {
    settings["interstitialPlayCooldown"] = 30;
    // 31 s of running take the service past the 30 s cooldown, so the first show is allowed.
    AdsService& ads = Ready(31);
    E().application.internetReachable = true;
    ASSERT_TRUE(ads.IsAdReady(AdType::Interstitial));
    int calls = 0;
    ads.ShowInterstitial([&] { ++calls; }, "level_end");
    Run(10);
    // The ad must have ended before the cooldown is judged. It ended within the last 10 s, so at
    // most 10 of the new 30 s are gone; the 31 s that follow cover the rest.
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(ads.IsInterstitialCooldownOver()) << "restarted when the ad ended";
    Run(31);
    EXPECT_TRUE(ads.IsInterstitialCooldownOver());
}

TEST_F(AdsServiceTest, NoAdsReasonsSuppressBannersAndInterstitialsButNotRewarded) {
    AdsService& ads = Ready();
    E().application.internetReachable = true;
    ads.ShowBanner("menu");
    Run(1);
    // The banner has to be up first, or its absence further down would prove nothing about the
    // reason.
    ASSERT_TRUE(ads.IsBannerShown());
    ASSERT_TRUE(Sdks().Ads().VisibleBanner().has_value());

    ads.AddNoAdsReason(AdsService::DEFAULT_NO_ADS_REASON);
    ads.AddNoAdsReason(AdsService::DEFAULT_NO_ADS_REASON);
    EXPECT_TRUE(ads.IsNoAdsActive());
    EXPECT_FALSE(ads.IsBannerShown()) << "adding a reason hides the banner";
    EXPECT_FALSE(Sdks().Ads().VisibleBanner().has_value());
    // The wait that follows gives a merely postponed banner the chance to come up; a refused one
    // must stay away.
    ads.ShowBanner("menu");
    Run(31);  // past a banner refresh
    EXPECT_FALSE(Sdks().Ads().VisibleBanner().has_value()) << "banner requests are refused";

    int interstitials = 0;
    ads.ShowInterstitial([&] { ++interstitials; });
    // The caller is released within the call itself, with no frame in between, so a game that
    // waits for the ad to end does not hang.
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(CountOps("ShowInterstitial"), 0);
    // Stays empty until the callback runs, so a missing answer cannot pass for a false one.
    std::optional<bool> rewarded;
    ads.ShowRewarded([&](bool ok) { rewarded = ok; });
    Run(20);
    EXPECT_EQ(rewarded, true) << "rewarded ads ignore the reasons";

    ads.RemoveNoAdsReason(AdsService::DEFAULT_NO_ADS_REASON);
    EXPECT_FALSE(ads.IsNoAdsActive()) << "one removal undoes a reason added twice";
}

TEST_F(AdsServiceTest, PendingBannerAppearsWhenLoadedUnlessHiddenFirst) {
    Start();
    // Set before the service is made, because making it sets the loading going.
    SetSdk("latency_banner", "5");
    AdsService& ads = MakeAds();
    // At 2 s a banner that needs 5 s is still loading; the further 6 s make 8 and carry it past
    // that point.
    Run(2);
    E().application.internetReachable = true;
    ads.ShowBanner();
    EXPECT_TRUE(AppLovin(ads).IsBannerCall()) << "not loaded yet: pending";
    Run(6);
    EXPECT_TRUE(ads.IsBannerShown());
    EXPECT_TRUE(Sdks().Ads().VisibleBanner().has_value());

    // Hiding must leave no open request as well as no banner on screen.
    ads.HideBanner();
    EXPECT_FALSE(ads.IsBannerShown());
    EXPECT_FALSE(AppLovin(ads).IsBannerCall());
}

// One row: the version switch, the placement as the caller gives it and the name that must come
// out.
struct PlacementCase {
    bool addVersion;
    std::string placement;
    std::string expected;
};

class PlacementNames : public AdsServiceTest,
                       public ::testing::WithParamInterface<PlacementCase> {};

// With the switch on, the name is the placement, an underscore and the application version:
// win_chest at 1.4.2 becomes win_chest_1.4.2. An empty placement stays empty instead of turning
// into a bare _1.4.2, and with the switch off the name passes unchanged.
TEST_P(PlacementNames, GetTheVersionOnlyWhenConfiguredAndNotEmpty) {
    settings["isAddVersionToPlacement"] = GetParam().addVersion;
    Start();
    E().application.version = "1.4.2";
    AdsService& ads = MakeAds();
    EXPECT_EQ(ads.PlacementName(GetParam().placement), GetParam().expected);
}

// The app-open row spells out the result, so it pins the text of the constant too.
INSTANTIATE_TEST_SUITE_P(Ads, PlacementNames,
                         ::testing::Values(PlacementCase{true, "win_chest", "win_chest_1.4.2"},
                                           PlacementCase{true, "", ""},
                                           PlacementCase{true, AdsService::APP_OPEN_PLACEMENT_KEY,
                                                         "AppOpenInt_1.4.2"},
                                           PlacementCase{false, "win_chest", "win_chest"}));

// PlacementName() could be right while the show path passed on the bare name, so the placement is
// read from the recorded SDK call.
TEST_F(AdsServiceTest, VersionedPlacementReachesTheSdk) {
    settings["isAddVersionToPlacement"] = true;
    Start();
    E().application.version = "2.0";
    E().application.internetReachable = true;
    AdsService& ads = MakeAds();
    // The same 3 s that Ready() allows for loading; Ready() itself does not fit, since the version
    // is set between start and creation.
    Run(3);
    ads.ShowRewarded({}, "offline_boost");
    const auto shows = Calls("ads", "ShowRewardedAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["placement"], "offline_boost_2.0");
}

class AppOpenTest : public AdsServiceTest {
  protected:
    // Runs after the AdsTest constructor, which switches app-open ads off, so the values set here
    // win.
    AppOpenTest() {
        settings["isAppOpenAdsActive"] = true;
        settings["isApplovinOpenAdsActive"] = true;
        settings["appOpenAdsCooldown"] = 60;
    }
};

// Both providers hold an app-open ad, which is asserted first. A single SDK show and an idle
// self-promotion window therefore mean that one provider was picked and the other left alone.
TEST_F(AppOpenTest, ReturnAfterTheCooldownShowsOneAppOpenAd) {
    AdsService& ads = Ready(5);
    E().application.internetReachable = false;  // the self-promotion provider is ready as well
    ASSERT_TRUE(AppLovin(ads).IsAdsReady(AdType::AppOpen));
    ASSERT_TRUE(SelfPromo(ads).IsAdsReady(AdType::AppOpen));
    Background(61);
    EXPECT_EQ(CountOps("ShowAppOpenAd"), 1);
    EXPECT_EQ(CountOps("ShowInterstitial"), 0) << "the app-open unit, not an interstitial";
    EXPECT_FALSE(SelfPromo(ads).IsShowing()) << "at most one ad per return";
}

TEST_F(AppOpenTest, ShortAbsenceShowsNothing) {
    Ready(5);
    Background(59);
    EXPECT_EQ(CountOps("ShowAppOpenAd"), 0);
}

// 120 s is twice the cooldown, so time cannot be the reason for the silence. An interstitial is
// ready, yet a return must not fall back on it.
TEST_F(AppOpenTest, NeedsAnAppOpenAdNotAnInterstitial) {
    settings["isApplovinOpenAdsActive"] = false;
    AdsService& ads = Ready(5);
    E().application.internetReachable = true;
    ASSERT_TRUE(ads.IsAdReady(AdType::Interstitial));
    Background(120);
    EXPECT_EQ(CountOps("ShowAppOpenAd"), 0);
    EXPECT_EQ(CountOps("ShowInterstitial"), 0);
}

TEST_F(AdsServiceTest, AgeRestrictionIsDurableAtOnceAndSwitchesTheUnits) {
    AdsService& ads = Ready();
    EXPECT_FALSE(ads.WasAgeRestrictionSelected());
    ads.SetAgeRestriction(true);
    // The file as a crash would leave it holds the answer without any later save.
    const auto reader = OpenCopyAsOnDisk(E().prefs().Path());
    // That an answer was given is stored apart from the answer itself.
    EXPECT_EQ(reader->GetInt(AdsService::IS_AGE_RESTRICTION_SELECTED), 1);
    EXPECT_EQ(reader->GetInt(AdsService::IS_AGE_RESTRICTION), 1);
    EXPECT_TRUE(ads.WasAgeRestrictionSelected());

    E().application.internetReachable = true;
    ads.LoadAd(AdType::Rewarded);
    const auto loads = Calls("ads", "LoadRewardedAd");
    ASSERT_FALSE(loads.empty());
    // Only the last load counts: loads made before the restriction may have used the other unit.
    EXPECT_EQ(loads.back()["ad_unit"], "rampart-rewarded-age");

    // The next launch starts age-restricted.
    Restart();
    AdsService& again = Ready();
    // Nothing sets the restriction in this launch, so the unit names must follow from the stored
    // answer.
    EXPECT_EQ(AppLovin(again).RewardedAdsKey(), "rampart-rewarded-age");
    EXPECT_EQ(AppLovin(again).InterstitialAdsKey(), "rampart-interstitial-age");
}

// Start-up reports consent once, as false. It turns true only through an explicit call, and a
// later age restriction takes it back even though the user had agreed. Recorded calls pile up, so
// the last one is the value in force.
TEST_F(AdsServiceTest, ConsentIsNeverClaimedForTheUser) {
    AdsService& ads = Ready();
    auto consent = Calls("ads", "SetHasUserConsent");
    ASSERT_EQ(consent.size(), 1u);
    EXPECT_EQ(consent[0]["value"], false) << "no consent question was asked";

    ads.SetHasUserConsent(true);
    consent = Calls("ads", "SetHasUserConsent");
    EXPECT_EQ(consent.back()["value"], true);

    ads.SetAgeRestriction(true);
    consent = Calls("ads", "SetHasUserConsent");
    EXPECT_EQ(consent.back()["value"], false) << "an age-restricted user never consents";
    EXPECT_EQ(Calls("ads", "SetIsAgeRestrictedUser").back()["value"], true);
}

TEST_F(AdsServiceTest, RevenueSubscriptionsReachEveryImpressionAndLeaveExactly) {
    AdsService& ads = Ready();
    E().application.internetReachable = true;
    std::vector<AdRevenueData> interstitial, rewarded;
    auto a = ads.SubscribeRevenuePaidInterstitial(
        [&](const AdRevenueData& d) { interstitial.push_back(d); });
    auto b = ads.SubscribeRevenueReceivedRewarded(
        [&](const AdRevenueData& d) { rewarded.push_back(d); });
    int other = 0;
    // A second handler on the same event, there to show that removing one leaves its neighbour in
    // place.
    auto c = ads.SubscribeRevenuePaidInterstitial([&](const AdRevenueData&) { ++other; });

    ads.ShowInterstitial({}, "shop");
    Run(10);
    ASSERT_EQ(interstitial.size(), 1u);
    // Refers into the vector, so it must not be read once another impression has been appended.
    const AdRevenueData& d = interstitial[0];
    EXPECT_EQ(d.AdType, AdRevenueData::AdTypeEnum::Interstitial);
    EXPECT_EQ(d.Currency, "USD");
    EXPECT_EQ(d.AdNetwork, "Applovin");
    EXPECT_EQ(d.Placement, "shop");
    EXPECT_EQ(d.AdUnitId, "rampart-interstitial");
    EXPECT_EQ(d.AdUnitIdentifier, "rampart-interstitial");
    EXPECT_EQ(d.NetworkName, "StandInNetwork");
    EXPECT_EQ(d.RevenuePrecision, "exact");
    // Compared as decimal text, so the amount has to come through exactly, without a
    // floating-point tolerance.
    EXPECT_EQ(d.AdRevenue.ToString(), "0.012");

    ads.ShowRewarded({});
    Run(1);
    // After 1 s the reward has not been earned yet; the 20 s below are enough for it.
    EXPECT_TRUE(rewarded.empty()) << "rewarded revenue waits for the reward";
    Run(20);
    ASSERT_EQ(rewarded.size(), 1u);
    EXPECT_EQ(rewarded[0].AdType, AdRevenueData::AdTypeEnum::Rewarded);

    a.Reset();
    b.Reset();
    ads.ShowInterstitial({});
    Run(10);
    EXPECT_EQ(interstitial.size(), 1u) << "removed handlers hear nothing more";
    // Two interstitials were shown in all: this handler heard both, the removed one only the
    // first.
    EXPECT_EQ(other, 2) << "the other handler stays";
    EXPECT_TRUE(c.Active());
    c.Reset();
    EXPECT_FALSE(c.Active());
}

TEST_F(AdsServiceTest, DisplayErrorsReachOnShowAdError) {
    Start();
    SetSdk("show_failure_rewarded", "1");
    AdsService& ads = MakeAds();
    Run(3);
    E().application.internetReachable = true;
    std::vector<std::string> errors;
    auto sub = ads.onShowAdError.Subscribe(
        [&](AdType type, const std::string& placement, const std::string& text) {
            errors.push_back(std::string(morvask::AdTypeName(type)) + "|" + placement + "|" + text);
        });
    ads.ShowRewarded({}, "win");
    Run(1);
    ASSERT_EQ(errors.size(), 1u);
    // Type and placement are joined in front by the handler above; the rest is the service's own
    // text, matched to the letter, runs of spaces included.
    EXPECT_EQ(errors[0],
              "Rewarded|win|Failed to display ad     Mediated network failed to present the ad    "
              "AdDisplayFailed");
}

TEST_F(AdsServiceTest, MissingSettingsLeaveAdsOffWithoutCrashing) {
    customSettingsFile = true;  // no file at all
    Start();
    // Being offline is what would otherwise let the self-promotion provider serve, so its silence
    // is a real result here.
    E().application.internetReachable = false;
    AdsService& ads = MakeAds();
    Run(3);
    EXPECT_GE(CountLog(morvask::MorvaskSettings::kNotFoundError, engine::LogType::Error), 1);
    EXPECT_FALSE(ads.IsAdReady(AdType::Rewarded));
    EXPECT_FALSE(ads.IsAdReady(AdType::Interstitial)) << "not even the self-promotion provider";
    std::optional<bool> rewarded;
    int interstitials = 0;
    ads.ShowRewarded([&](bool ok) { rewarded = ok; });
    ads.ShowInterstitial([&] { ++interstitials; });
    // Both callers are answered at once, with no frame run: the rewarded one with false, the
    // interstitial one with its plain callback.
    EXPECT_EQ(rewarded, false);
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(CountOps("Initialize"), 0);
}

TEST_F(AdsServiceTest, EmptySdkKeyDisablesTheProviderWithOneErrorLine) {
    settings["applovinSdkKey"] = "";
    AdsService& ads = Ready();
    EXPECT_FALSE(AppLovin(ads).IsEnabled());
    EXPECT_EQ(CountLog("mediation SDK key is empty", engine::LogType::Error), 1);
    // A disabled provider must leave the SDK alone altogether, although Ready() gave it 3 s in
    // which to start.
    EXPECT_EQ(CountOps("Initialize"), 0);
    EXPECT_EQ(CountOps("SetSdkKey"), 0);
}

TEST_F(AdsServiceTest, LaterCopiesDestroyThemselvesAndTheFirstSurvivesLoads) {
    Start();
    AdsService& first = MakeAds();
    AdsService& second = MakeAds();
    // The copy is destroyed by the end of this frame, so `second` must not be used afterwards.
    Frames(1);
    EXPECT_EQ(AdsService::Instance(), &first);
    EXPECT_EQ(first.gameObject().scene()->name(), "DontDestroyOnLoad");
    (void)second;
    EXPECT_EQ(E().Find("MorvaskAds")->GetComponent<AdsService>(), &first);
    // Counts over the loaded scenes rather than trusting Instance(), which would not reveal a copy
    // that lingers.
    int found = 0;
    for (engine::Scene* s : E().scenes.loadedScenes())
        for (auto& r : s->roots())
            found += int(r->GetComponentsInChildren<AdsService>(true).size());
    EXPECT_EQ(found, 1);
}

TEST_F(AdsServiceTest, OnInitializedIsRaisedOncePerEngine) {
    Start();
    int raised = 0;
    // The event belongs to the engine, not to a service, so it can be subscribed to before any
    // service exists. A later load and further frames must not raise it again.
    auto sub = AdsService::OnInitialized(E()).Subscribe([&] { ++raised; });
    AdsService& ads = MakeAds();
    ads.LoadAd(AdType::Rewarded);
    Frames(3);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(ads.IsInitialized());
}

}  // namespace
}  // namespace kittest

/*
 * Drives the rewarded and interstitial ad facade, and the analytics facade beside it, with the
 * service in debug mode, in test mode, in normal mode and absent. The ad tests that use the
 * service call MakeKit before MakeFacades, then Run moves engine time on so that the one-second
 * ticks behind InterstitialLastTime arrive. Outcomes are read from callbacks, the saved reward
 * count, log lines and recorded traffic.
 */
#include "ServicesFixture.hpp"

namespace {

using game::AdsManager;
using game::Saves;

class AdsManagerTest : public ServicesFixture {};

// Reads the count from Saves, so a test sees what was stored and not just what a callback
// reported.
int CountShowAd() {
    return Saves::Get().GetInt(AdsManager::CountShowAdKey);
}

TEST_F(AdsManagerTest, DebugModeSkipsTheServiceAndGrantsAtOnce) {
    morvask::AdsService& service = MakeKit();
    AdsManager& ads = MakeFacades();
    Run(3);
    ads.SetIsDebug(true);
    // The facade's debug switch also reaches the service and puts it in test mode.
    EXPECT_TRUE(service.IsTestModeActive());
    int granted = 0;
    ads.ShowRewarded([&] { ++granted; }, [] { ADD_FAILURE() << "failed is never run"; });
    // No frame has run since the call, so the grant must come from inside ShowRewarded itself.
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(CountShowAd(), 0) << "debug rewards are not counted";
    EXPECT_EQ(CountLog("IS DEBUG AD"), 1);
    EXPECT_EQ(CountLog(", Name = video_ads_available"), 1);
    EXPECT_EQ(CountLog("[MorvaskMaster Analytics] Send event video_ads_available with value "
                       "rewarded in AppMetrica"),
              1)
        << "the availability event still goes out";
    int shown = 0;
    ads.ShowInterstitial([&] { ++shown; }, {});
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ads.CheckReadyInterstitial());
    EXPECT_TRUE(ads.CheckReadyRewarded());
    // Two frames give a request that was queued, not sent at once, time to show up in the traffic.
    Frames(2);
    for (const auto& line : Traffic())
        EXPECT_NE(line["op"], "ShowRewardedAd") << "no ad is requested in debug mode";
}

TEST_F(AdsManagerTest, TestModeAloneStillCountsTheReward) {
    MakeKit();
    AdsManager& ads = MakeFacades();
    ads.SetTestMode(true);
    EXPECT_FALSE(ads.IsDebug());
    Run(5);
    // At least four ticks must have passed, or the later check for 0 could not tell a restart from
    // a counter that never moved.
    ASSERT_GE(ads.InterstitialLastTime(), 4.0f);
    int granted = 0;
    ads.ShowRewarded([&] { ++granted; }, {});
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(CountShowAd(), 1);
    EXPECT_EQ(ads.InterstitialLastTime(), 0) << "a reward restarts the interstitial counter";
    EXPECT_EQ(CountLog("GET REWARD AD, Ads Manager"), 1);
}

TEST_F(AdsManagerTest, RealRewardedAdIsCountedOnlyWhenWatched) {
    MakeKit();
    AdsManager& ads = MakeFacades();
    Run(3);
    ASSERT_TRUE(ads.CheckReadyRewarded());
    std::vector<bool> results;
    ads.RequestRewarded("debug_panel", [&](bool ok) { results.push_back(ok); });
    // The time given is enough to watch the ad to its end. Results go into a vector so that a
    // second callback would show as an extra entry and fail the comparison.
    Run(20);
    ASSERT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(CountShowAd(), 1);

    // Closed before the reward: no reward, no count.
    int granted = 0;
    ads.ShowRewarded([&] { ++granted; }, {});
    Run(1);
    // The ad has been open for about a second when it is closed through the SDK, so the reward is
    // not earned and the count stays at the 1 left by the first ad.
    morvask::SdkHost::Of(*engine).Sdks().Ads().CloseShowingAd();
    Run(2);
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(CountShowAd(), 1);
}

// One row of the cooldown table. With cooldown 4 and 3 ticks the check says not ready and the
// counter stays at 3; with cooldown 2 and 5 ticks it says ready and the counter drops to 0.
struct CooldownCase {
    float cooldown;
    float ticks;
    bool ready;
    float counterAfter;
};

class InterstitialCooldown : public AdsManagerTest,
                             public ::testing::WithParamInterface<CooldownCase> {};

// The service is in test mode, so readiness is the facade's own counter alone.
TEST_P(InterstitialCooldown, CountsTicksAndResetsOnlyWhenReady) {
    const CooldownCase& c = GetParam();
    MakeKit();
    AdsManager& ads = MakeFacades();
    ads.SetTestMode(true);
    ads.SetInterstitialCooldown(c.cooldown);
    // The extra half second stops the clock between two ticks: for 3 ticks it runs 3.5 s, past the
    // third and short of the fourth.
    Run(c.ticks + 0.5);
    ASSERT_EQ(ads.InterstitialLastTime(), c.ticks);
    // Asking is not a plain read: a ready answer sets the counter back to 0, so the counter has to
    // be checked before this call as well as after it.
    EXPECT_EQ(ads.CheckReadyInterstitial(), c.ready);
    EXPECT_EQ(ads.InterstitialLastTime(), c.counterAfter);
}

INSTANTIATE_TEST_SUITE_P(AdsManager, InterstitialCooldown,
                         ::testing::Values(CooldownCase{3, 3, true, 0},   // exactly equal
                                           CooldownCase{4, 3, false, 3},  // one tick short
                                           CooldownCase{0, 0, true, 0},   // no cooldown
                                           CooldownCase{2, 5, true, 0}));

TEST_F(AdsManagerTest, ZeroCooldownFollowsTheServiceAlone) {
    MakeKit();  // first session: the service holds interstitials back for 120 s
    AdsManager& ads = MakeFacades();
    // A cooldown of 0 means the facade's own counter cannot refuse, so the false answer below has
    // to come from the service.
    ads.SetInterstitialCooldown(0);
    Run(3);
    EXPECT_FALSE(ads.CheckReadyInterstitial());
    EXPECT_EQ(CountLog("Check interstitial ad, false service "), 1);
}

TEST_F(AdsManagerTest, TicksAreTheOneSecondTickerNotWallTime) {
    MakeKit();
    AdsManager& ads = MakeFacades();
    Run(0.9);
    EXPECT_EQ(ads.InterstitialLastTime(), 0) << "nothing before the first tick";
    engine->time.timeScale = 0;
    Run(5);
    EXPECT_EQ(ads.InterstitialLastTime(), 0) << "frozen game time, no ticks";
    engine->time.timeScale = 1;
    // The 0.9 s from before the freeze and this second make 1.9 s of running game time, which
    // holds one tick.
    Run(1);
    EXPECT_EQ(ads.InterstitialLastTime(), 1);
}

TEST_F(AdsManagerTest, MissingAdsServiceAnswersWithoutCrashing) {
    AdsManager& ads = MakeFacades();
    EXPECT_FALSE(ads.CheckReadyRewarded());
    EXPECT_FALSE(ads.CheckReadyInterstitial());
    int granted = 0, shown = 0;
    ads.ShowRewarded([&] { ++granted; }, {});
    ads.ShowInterstitial([&] { ++shown; }, {});
    std::vector<bool> results;
    ads.RequestRewarded("x", [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(granted, 0);
    // Without a service the interstitial callback still runs, so a flow that waits for it goes on,
    // while the rewarded one grants nothing.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(CountShowAd(), 0);
}

TEST_F(AdsManagerTest, SecondCopyIsNeitherRegisteredNorDestroyed) {
    AdsManager& first = MakeFacades();
    AdsManager& second = Make<AdsManager>("Ads2");
    // The frames let start-up code and any delayed destruction happen before the second copy is
    // examined.
    Frames(2);
    EXPECT_EQ(AdsManager::Get(), &first);
    EXPECT_FALSE(second.gameObject().destroyPending());
    EXPECT_NE(engine->Find("Ads2"), nullptr);
}

TEST_F(AdsManagerTest, AnalyticsFacadeForwardsToAppMetricaAndLogsTheAnswer) {
    MakeFacades();
    game::AnalyticsManager::Get()->SendEvent("stage_start", "level_1");
    EXPECT_EQ(CountLog("ANALYTICS MANAGER, SEND EVENT SUCCES - False, Name = stage_start"), 1)
        << "no analytics service: False";
    // The facades already exist here, yet the events below reach the service, so its absence
    // during the first call is not remembered.
    MakeKit();
    Frames(1);  // the analytics service reads its logging switch when it starts
    morvask::AnalyticsDictionary params{{"upgrades", "All_HP_X10"}};
    game::AnalyticsManager::Get()->SendEvent("stage_1", params);
    game::AnalyticsManager::Get()->SendEvent("shop", engine::Json("gold_pack"));
    EXPECT_EQ(CountLog("Name = stage_1"), 1);
    EXPECT_EQ(CountLog("[MorvaskMaster Analytics] Send event stage_1 with values upgrades in "
                       "AppMetrica"),
              1);
    EXPECT_EQ(CountLog("[MorvaskMaster Analytics] Send event shop with value gold_pack in "
                       "AppMetrica"),
              1);
}

}  // namespace

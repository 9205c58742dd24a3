/*
 * Tests how AppLovinAdsProvider loads ads, spaces its retries and answers show requests, judged by
 * the times of the recorded SDK calls. A test edits the settings, starts the engine, sets the
 * SDK's behaviour, builds the service and runs time forward, then reads OpTimes and the provider's
 * own counters. Settings are edited before Start and load failures are set before MakeAds, so the
 * very first load already meets them.
 */
#include <climits>

#include "AdsTestSupport.hpp"

namespace kittest {
namespace {

// The delay is 2 to the power of the attempt number until it reaches 64 at attempt 6. The INT_MAX
// case requires the cap to hold without the power overflowing first.
TEST(AppLovinRetryDelay, GrowsToSixtyFourSecondsAndStays) {
    const std::pair<int, double> cases[] = {{1, 2},  {2, 4},  {3, 8},   {4, 16},      {5, 32},
                                            {6, 64}, {7, 64}, {30, 64}, {INT_MAX, 64}};
    for (const auto& [attempts, seconds] : cases)
        EXPECT_EQ(AppLovinAdsProvider::RetryDelay(attempts), seconds) << attempts;
}

class AppLovinAdsProviderTest : public AdsTest {
  protected:
    // Gaps between consecutive calls of `op`.
    std::vector<double> Gaps(std::string_view op) {
        const std::vector<double> t = OpTimes(op);
        std::vector<double> out;
        // Starting at 1 leaves the result empty for zero or one call, with no subtraction from an
        // unsigned size.
        for (size_t i = 1; i < t.size(); ++i) out.push_back(t[i] - t[i - 1]);
        return out;
    }
    static void ExpectGaps(const std::vector<double>& gaps, const std::vector<double>& expected) {
        // Only the leading gaps are compared, so extra retries at the end do not fail the test. A
        // failed ASSERT leaves this helper, not the calling test.
        ASSERT_GE(gaps.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(gaps[i], expected[i], 0.1) << "retry " << i + 1;
    }
};

// Every kind fails to load forever: interstitial, rewarded and banner all back off the same way,
// capped at 64 s (the rewarded and banner retries had no cap before).
TEST_F(AppLovinAdsProviderTest, FailedLoadsRetryWithCappedGrowingDelaysForEveryKind) {
    settings["adTypeStartLoadOrder"] =
        Json::array({{{"isStartLoadImmediately", true}, {"adType", "Interstitial"}},
                     {{"isStartLoadImmediately", true}, {"adType", "Rewarded"}}});
    Start();
    SetSdk("fill", "0");
    // Without latency a failure comes back at once, so the gap between two calls is the retry
    // delay alone.
    SetSdk("latency", "0");
    AdsService& ads = MakeAds();
    // The delays add up to 254 s, and the extra 3 s cover the SDK's start while staying far short
    // of another 64 s wait. That gives one first load plus eight retries, hence the nine failed
    // attempts expected at the end.
    Run(2 + 4 + 8 + 16 + 32 + 64 + 64 + 64 + 3);
    const std::vector<double> expected = {2, 4, 8, 16, 32, 64, 64, 64};
    ExpectGaps(Gaps("LoadInterstitial"), expected);
    ExpectGaps(Gaps("LoadRewardedAd"), expected);
    // The banner's first load is its creation; its retries follow the same schedule.
    const std::vector<double> banner = Gaps("LoadBanner");
    ASSERT_FALSE(OpTimes("CreateBanner").empty());
    ASSERT_FALSE(OpTimes("LoadBanner").empty());
    EXPECT_NEAR(OpTimes("LoadBanner")[0] - OpTimes("CreateBanner")[0], 2, 0.1);
    ExpectGaps(banner, {4, 8, 16, 32, 64, 64});
    EXPECT_EQ(AppLovin(ads).InterstitialRetryAttempt(), 9);
}

TEST_F(AppLovinAdsProviderTest, SuccessfulLoadResetsTheRetryCounter) {
    Start();
    SetSdk("fill_interstitial", "0");
    AdsService& ads = MakeAds();
    Run(8);
    // Failures are followed by waits of 2, 4 and 8 s, so 8 s leave room for two or three of them.
    // The wait still pending is then at most 8 s and ends within the next 10 s run.
    ASSERT_GE(AppLovin(ads).InterstitialRetryAttempt(), 2);
    SetSdk("fill_interstitial", "1");
    Run(10);
    EXPECT_EQ(AppLovin(ads).InterstitialRetryAttempt(), 0);
    E().application.internetReachable = true;
    EXPECT_TRUE(ads.IsAdReady(AdType::Interstitial));
}

TEST_F(AppLovinAdsProviderTest, LoadOrderWaitsForEachKindBeforeTheNext) {
    settings["adTypeStartLoadOrder"] =
        Json::array({{{"isStartLoadImmediately", true}, {"adType", "Rewarded"}},
                     {{"isStartLoadImmediately", false}, {"adType", "Interstitial"}},
                     {{"isStartLoadImmediately", false}, {"adType", "Rewarded"}},
                     {{"isStartLoadImmediately", false}, {"adType", "InterstitialBanner"}}});
    Start();
    AdsService& ads = MakeAds();
    Run(0.7);  // the SDK is up after 0.5 s
    const std::vector<double> rewarded = OpTimes("LoadRewardedAd");
    const std::vector<double> interstitial = OpTimes("LoadInterstitial");
    ASSERT_EQ(rewarded.size(), 1u);
    ASSERT_EQ(interstitial.size(), 1u);
    EXPECT_NEAR(rewarded[0], interstitial[0], 1e-9) << "immediate entry, then the first waiting";
    EXPECT_TRUE(OpTimes("LoadBanner").empty());
    // The immediate entry has left the list, while the interstitial being waited for still counts
    // along with the two entries behind it.
    ASSERT_EQ(AppLovin(ads).LostLoadOrder().size(), 3u);

    // The interstitial is ready after 0.5 s; readiness is checked once a second of game time.
    Run(2);
    const std::vector<double> banner = OpTimes("LoadBanner");
    ASSERT_EQ(banner.size(), 1u);
    // The interstitial loads at about 0.5 s and is ready at about 1.0 s, but the check that moves
    // the order on comes a full second after the load.
    EXPECT_GE(banner[0] - interstitial[0], 1.0);
    EXPECT_EQ(OpTimes("LoadRewardedAd").size(), 1u) << "the repeated kind is skipped";
    Run(2);
    EXPECT_TRUE(AppLovin(ads).LostLoadOrder().empty());
}

TEST_F(AppLovinAdsProviderTest, ReadinessWaitFreezesWithGameTime) {
    settings["adTypeStartLoadOrder"] =
        Json::array({{{"isStartLoadImmediately", false}, {"adType", "Interstitial"}},
                     {{"isStartLoadImmediately", false}, {"adType", "Rewarded"}}});
    Start();
    AdsService& ads = MakeAds();
    Run(0.7);
    E().time.timeScale = 0;
    // The interstitial has time to become ready here, so a check that ignored the time scale would
    // go on to the rewarded ad.
    Run(5);
    EXPECT_TRUE(OpTimes("LoadRewardedAd").empty()) << "the one-second check counts game time";
    E().time.timeScale = 1;
    Run(2);
    EXPECT_EQ(OpTimes("LoadRewardedAd").size(), 1u);
    (void)ads;
}

TEST_F(AppLovinAdsProviderTest, RequestWhileAnotherAdIsUpIsAnsweredAtOnce) {
    AdsService& ads = Ready();
    E().application.internetReachable = true;
    AppLovinAdsProvider& provider = AppLovin(ads);
    int first = 0, second = 0;
    provider.ShowInterstitial([&] { ++first; }, {});
    std::optional<bool> rewarded;
    provider.ShowRewarded([&](bool ok) { rewarded = ok; }, {});
    provider.ShowInterstitial([&] { ++second; }, {});
    // An optional without a value does not equal false, so this also proves that the callback has
    // already run, before any frame passes.
    EXPECT_EQ(rewarded, false);
    EXPECT_EQ(second, 1);
    Run(10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(AppLovinAdsProviderTest, UnsupportedKindsLogAndAnswerFalse) {
    AdsService& ads = Ready();
    AppLovinAdsProvider& provider = AppLovin(ads);
    EXPECT_FALSE(provider.IsAdsReady(AdType::None));
    EXPECT_FALSE(provider.TryShowAd(AdType(9), {}, {}));
    provider.LoadAd(AdType::None, [] {});
    // IsAdsReady and LoadAd each log None once; the out-of-range value 9 given to TryShowAd is the
    // one reported as Unknown.
    EXPECT_EQ(CountLog("Ad Type <b>None</b> is not supported!", engine::LogType::Error), 2);
    EXPECT_EQ(CountLog("Ad Type <b>Unknown</b> is not supported!", engine::LogType::Error), 1);
}

}  // namespace
}  // namespace kittest

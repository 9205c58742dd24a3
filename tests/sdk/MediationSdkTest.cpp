/*
 * Exercises ad mediation through its listeners: a test makes a load or show call, moves the
 * simulated clock, and compares the strings gathered in events, order included. A loaded ad that
 * is shown reports displayed and revenue and later hidden, with a reward just before hidden if a
 * rewarded ad ran its length; after that it has to be loaded again. Loading needs an initialised
 * SDK, which takes a key and some clock time, so the fixture does that first and empties the list.
 * Fill, latency, length, failures and revenue are set as text before the calls they affect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeEnvironment.hpp"
#include "sdk/MediationSdk.hpp"

namespace {

using sdk::AdKind;
using sdk::ErrorCode;

// An initialised mediation SDK whose listeners write every event as "kind:event[:detail]".
class MediationSdkTest : public ::testing::Test {
  protected:
    // Listeners go in before Initialize, and the list is cleared at the end, so a test can compare
    // the whole of events with what its own calls caused.
    void SetUp() override {
        for (AdKind kind :
             {AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen, AdKind::Banner}) {
            // The lambdas copy k because it dies at the end of each loop pass while they live on
            // in the SDK.
            const std::string k(sdk::AdKindName(kind));
            sdk::AdListener l;
            l.onLoaded = [this, k](const std::string&, const sdk::AdInfo&) {
                events.push_back(k + ":loaded");
            };
            l.onLoadFailed = [this, k](const std::string&, const sdk::ErrorInfo& e) {
                events.push_back(k + ":load_failed:" + std::string(sdk::ErrorCodeName(e.code)));
            };
            l.onDisplayed = [this, k](const std::string&, const sdk::AdInfo&) {
                events.push_back(k + ":displayed");
            };
            // The placement comes last, so a show without one leaves a trailing colon, as in
            // "interstitial:display_failed:FullscreenAdAlreadyShowing:".
            l.onDisplayFailed = [this, k](const std::string&, const sdk::ErrorInfo& e,
                                          const sdk::AdInfo& info) {
                events.push_back(k + ":display_failed:" + std::string(sdk::ErrorCodeName(e.code)) +
                                 ":" + info.placement);
            };
            l.onHidden = [this, k](const std::string&, const sdk::AdInfo&) {
                events.push_back(k + ":hidden");
            };
            l.onRevenuePaid = [this, k](const std::string&, const sdk::AdInfo& info) {
                events.push_back(k + ":revenue");
                // Holds the latest impression of whichever kind, for tests that check fields the
                // event string leaves out.
                lastInfo = info;
            };
            l.onRewardReceived = [this, k](const std::string&, const sdk::AdInfo&) {
                events.push_back(k + ":reward");
            };
            ads.SetListener(kind, std::move(l));
        }
        ads.SetSdkKey("sdk-key-for-tests");
        ads.Initialize();
        env.Advance(1);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // SDK that did not start.
        ASSERT_TRUE(ads.IsInitialized());
        events.clear();
    }

    void Set(std::string_view setting, std::string_view value) {
        std::string error;
        ASSERT_TRUE(ads.Set(setting, value, error)) << error;
    }

    // Loads a rewarded ad with the default latency and checks it is ready.
    void LoadRewarded() {
        ads.LoadRewardedAd("rw");
        env.Advance(1);
        ASSERT_TRUE(ads.IsRewardedAdReady("rw"));
        // Drops "rewarded:loaded" and anything earlier, so the caller's list begins with its show
        // call.
        events.clear();
    }

    // Declared before ads, which is built on it and must be destroyed first.
    sdk_test::FakeEnvironment env;
    sdk::MediationSdk ads{env};
    std::vector<std::string> events;
    sdk::AdInfo lastInfo;
};

TEST(MediationSdkInit, CompletesAfterItsDelayOnlyWithAKey) {
    sdk_test::FakeEnvironment env;
    sdk::MediationSdk ads{env};
    int told = 0;
    ads.SetOnSdkInitialized([&] { ++told; });
    ads.Initialize();  // no key yet
    // Without a key nothing is started, so even 10 seconds change nothing. The refused call must
    // not stand in the way of the later one with a key.
    env.Advance(10);
    EXPECT_FALSE(ads.IsInitialized());

    std::string error;
    ASSERT_TRUE(ads.Set("init_delay", "2", error)) << error;
    ads.SetSdkKey("key-1234567");
    ads.Initialize();
    ads.Initialize();  // a second call while initialising changes nothing
    // 1.9 s is short of the 2 s delay and 0.1 s more reaches it. told would end at 2 if the
    // repeated Initialize had queued a completion of its own.
    env.Advance(1.9);
    EXPECT_FALSE(ads.IsInitialized());
    env.Advance(0.1);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(told, 1);
}

TEST(MediationSdkInit, LoadsAndShowsBeforeInitialisationFail) {
    sdk_test::FakeEnvironment env;
    sdk::MediationSdk ads{env};
    std::vector<std::string> got;
    sdk::AdListener l;
    l.onLoadFailed = [&](const std::string&, const sdk::ErrorInfo& e) {
        got.push_back("load:" + std::string(sdk::ErrorCodeName(e.code)));
    };
    l.onDisplayFailed = [&](const std::string&, const sdk::ErrorInfo& e, const sdk::AdInfo&) {
        got.push_back("show:" + std::string(sdk::ErrorCodeName(e.code)));
    };
    ads.SetListener(AdKind::Interstitial, l);
    ads.LoadInterstitial("int");
    ads.ShowInterstitial("int", "menu");
    // No load latency applies to a refusal, so running what is already due delivers both errors,
    // in the order of the calls.
    env.RunDue();
    EXPECT_EQ(got, (std::vector<std::string>{"load:SdkNotInitialized", "show:SdkNotInitialized"}));
    EXPECT_FALSE(ads.IsInterstitialReady("int"));
}

// One row of the fill table. fill is handed to Set as text, and expected is the single event the
// load has to cause; its ending also decides whether the ad should be ready.
struct FillCase {
    const char* name;
    const char* fill;
    bool reachable;
    AdKind kind;
    std::string expected;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class MediationFill : public MediationSdkTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(MediationFill, LoadOutcomeFollowsFillAndReachability) {
    const FillCase& c = GetParam();
    Set("fill", c.fill);
    Set("reachable", c.reachable ? "true" : "false");
    bool ready = false;
    switch (c.kind) {
        case AdKind::Interstitial:
            ads.LoadInterstitial("unit");
            env.Advance(1);
            ready = ads.IsInterstitialReady("unit");
            break;
        case AdKind::Rewarded:
            ads.LoadRewardedAd("unit");
            env.Advance(1);
            ready = ads.IsRewardedAdReady("unit");
            break;
        case AdKind::AppOpen:
            ads.LoadAppOpenAd("unit");
            env.Advance(1);
            ready = ads.IsAppOpenAdReady("unit");
            break;
        case AdKind::Banner:
            // Creating a banner also starts its load, so no separate load call is made. Readiness
            // is read from the event list here, where the other kinds have a query of their own.
            ads.CreateBanner("unit", sdk::BannerPosition::BottomCenter);
            env.Advance(1);
            ready = events == std::vector<std::string>{"banner:loaded"};
            break;
    }
    EXPECT_EQ(events, std::vector<std::string>{c.expected});
    // Ties the query to the event: "rewarded:loaded" must leave the ad ready, while
    // "rewarded:load_failed:NoFill" must not.
    EXPECT_EQ(ready, c.expected.ends_with(":loaded"));
}

// The lambda at the end turns each row's name into part of the test name, so names have to be
// unique and made of letters, digits or underscores. The OfflineBeatsFill row has fill at 1 and
// still expects NoNetwork, because being unreachable wins over fill.
INSTANTIATE_TEST_SUITE_P(
    Table, MediationFill,
    ::testing::Values(
        FillCase{"NoFillInterstitial", "0", true, AdKind::Interstitial,
                 "interstitial:load_failed:NoFill"},
        FillCase{"FullFillInterstitial", "1", true, AdKind::Interstitial, "interstitial:loaded"},
        FillCase{"NoFillRewarded", "0", true, AdKind::Rewarded, "rewarded:load_failed:NoFill"},
        FillCase{"FullFillRewarded", "1", true, AdKind::Rewarded, "rewarded:loaded"},
        FillCase{"FullFillAppOpen", "1", true, AdKind::AppOpen, "app_open:loaded"},
        FillCase{"NoFillBanner", "0", true, AdKind::Banner, "banner:load_failed:NoFill"},
        FillCase{"OfflineBeatsFill", "1", false, AdKind::Rewarded,
                 "rewarded:load_failed:NoNetwork"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationSdkTest, PerKindFillLeavesOtherKindsAlone) {
    Set("fill_rewarded", "0");
    ads.LoadRewardedAd("u");
    ads.LoadInterstitial("u");  // the same id for another kind is another ad
    env.Advance(1);
    EXPECT_FALSE(ads.IsRewardedAdReady("u"));
    EXPECT_TRUE(ads.IsInterstitialReady("u"));
    // Rewarded is at 0 and interstitial at 1, so no single number fits all kinds and the shared
    // setting reads as null.
    EXPECT_EQ(ads.Settings()["fill"], nullptr);
    EXPECT_EQ(ads.Settings()["fill_interstitial"], 1.0);
}

TEST_F(MediationSdkTest, PartialFillIsTheSameForTheSameSeed) {
    // Each run builds its own environment and SDK, so the random sequence starts from the seed and
    // nothing from the fixture or an earlier run affects it.
    auto run = [](std::uint64_t seed) {
        sdk_test::FakeEnvironment env(seed);
        sdk::MediationSdk ads{env};
        std::string error;
        ads.Set("fill", "0.5", error);
        ads.SetSdkKey("k");
        ads.Initialize();
        env.Advance(1);
        std::string outcome;
        // 64 rounds at a fill of 0.5 give a string of ones and zeros in which both should occur.
        // The seed is fixed, so the result does not vary from one test run to the next.
        for (int i = 0; i < 64; ++i) {
            ads.LoadInterstitial("u");
            env.Advance(1);
            outcome += ads.IsInterstitialReady("u") ? '1' : '0';
            // Uses up the ad if there is one. Left unshown, it would still be ready in the next
            // round and add a '1' whatever that round's draw was.
            ads.ShowInterstitial("u");
            ads.CloseShowingAd();
            env.Advance(1);
        }
        return outcome;
    };
    const std::string a = run(7);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a.find('1'), std::string::npos);
    EXPECT_NE(a.find('0'), std::string::npos);
}

TEST_F(MediationSdkTest, LoadLatencyIsRespected) {
    Set("latency_interstitial", "3");
    ads.LoadInterstitial("int");
    ads.LoadInterstitial("int");  // already loading: no second outcome
    // Stops 0.01 s before the 3 s latency ends, when neither the query nor the listener may report
    // anything yet.
    env.Advance(2.99);
    EXPECT_FALSE(ads.IsInterstitialReady("int"));
    EXPECT_TRUE(events.empty());
    env.Advance(0.01);
    EXPECT_TRUE(ads.IsInterstitialReady("int"));
    EXPECT_EQ(events, std::vector<std::string>{"interstitial:loaded"});
}

TEST_F(MediationSdkTest, ShowFailureReportsDisplayFailedAndUsesTheAdUp) {
    Set("show_failure", "true");
    LoadRewarded();
    ads.ShowRewardedAd("rw", "chest");
    EXPECT_FALSE(ads.CurrentAd().has_value());
    // Leaves ample time for a late reward, revenue or hidden event; comparing the whole list then
    // shows that the failure was the only one.
    env.Advance(30);
    EXPECT_EQ(events, std::vector<std::string>{"rewarded:display_failed:AdDisplayFailed:chest"});
    EXPECT_FALSE(ads.IsRewardedAdReady("rw"));
}

TEST_F(MediationSdkTest, ShowingWhatIsNotReadyOrOverAnotherAdFails) {
    ads.ShowInterstitial("nothing-loaded");
    env.RunDue();
    LoadRewarded();
    // Loaded before the rewarded ad goes up, so the refusal below comes from the occupied screen
    // and not from a missing ad.
    ads.LoadInterstitial("int");
    env.Advance(1);
    events.clear();
    ads.ShowRewardedAd("rw");
    ads.ShowInterstitial("int");  // the rewarded ad is on screen
    env.RunDue();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "rewarded:displayed", "rewarded:revenue",
                          "interstitial:display_failed:FullscreenAdAlreadyShowing:"}));
    EXPECT_TRUE(ads.IsInterstitialReady("int")) << "a refused show keeps the ad";
}

// One way for a rewarded ad to end. closeAfter counts seconds from the show, and ending lists the
// events that follow displayed and revenue.
struct RewardCase {
    const char* name;
    double closeAfter;  // < 0: never closed by hand
    std::vector<std::string> ending;
};

void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;
}

class MediationReward : public MediationSdkTest,
                        public ::testing::WithParamInterface<RewardCase> {};

TEST_P(MediationReward, RewardOnlyWhenTheAdRanItsLength) {
    const RewardCase& c = GetParam();
    // With a length of 10, closing at 4 or even at 9.99 earns no reward; only the row that is
    // never closed by hand gets reward and then hidden.
    Set("length_rewarded", "10");
    LoadRewarded();
    ads.ShowRewardedAd("rw", "bonus");
    env.RunDue();
    ASSERT_EQ(events, (std::vector<std::string>{"rewarded:displayed", "rewarded:revenue"}));
    EXPECT_EQ(lastInfo.placement, "bonus");
    // Displayed and revenue are the same for each row and have just been checked, so ending need
    // only list what comes after.
    events.clear();
    // Zero counts as a close by hand, right after the show; -1 skips this block.
    if (c.closeAfter >= 0) {
        env.Advance(c.closeAfter);
        EXPECT_TRUE(ads.CloseShowingAd());
        // The first close took the ad off the screen, so the second finds nothing to close and
        // returns false.
        EXPECT_FALSE(ads.CloseShowingAd());
    }
    // Runs past the 10 s length, so a reward still queued for an ad that was closed early would
    // turn up in the list.
    env.Advance(20);
    EXPECT_EQ(events, c.ending);
    EXPECT_FALSE(ads.CurrentAd().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediationReward,
    ::testing::Values(RewardCase{"RunsOut", -1, {"rewarded:reward", "rewarded:hidden"}},
                      RewardCase{"ClosedEarly", 4, {"rewarded:hidden"}},
                      RewardCase{"ClosedAtOnce", 0, {"rewarded:hidden"}},
                      RewardCase{"ClosedJustBeforeTheEnd", 9.99, {"rewarded:hidden"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationSdkTest, TheAdOnScreenCountsDownAndClosesByItself) {
    Set("length", "5");
    ads.LoadInterstitial("int");
    env.Advance(1);
    ads.ShowInterstitial("int", "level_end");
    // 2 of the 5 seconds pass, which leaves the 3 checked below. At 4.9 s the ad is still up, and
    // the last 0.1 s takes it down without a close call.
    env.Advance(2);
    const auto ad = ads.CurrentAd();
    ASSERT_TRUE(ad.has_value());
    EXPECT_EQ(ad->kind, AdKind::Interstitial);
    EXPECT_EQ(ad->adUnitId, "int");
    EXPECT_EQ(ad->placement, "level_end");
    EXPECT_DOUBLE_EQ(ad->length, 5);
    EXPECT_DOUBLE_EQ(ad->remaining, 3);
    env.Advance(2.9);
    EXPECT_TRUE(ads.CurrentAd().has_value());
    env.Advance(0.1);
    EXPECT_FALSE(ads.CurrentAd().has_value());
    EXPECT_EQ(events.back(), "interstitial:hidden");
    EXPECT_FALSE(ads.IsInterstitialReady("int")) << "a shown ad must be loaded again";
}

TEST_F(MediationSdkTest, ImpressionDataCarriesTheSettings) {
    // 0.0625 is 1/16, which binary floating point holds exactly, so the JSON value can be compared
    // with ==.
    Set("revenue_interstitial", "0.0625");
    Set("precision", "undefined");
    Set("network", "TestNet");
    ads.LoadInterstitial("int-unit");
    env.Advance(1);
    ads.ShowInterstitial("int-unit", "shop");
    env.RunDue();
    EXPECT_EQ(lastInfo.adUnitIdentifier, "int-unit");
    EXPECT_EQ(lastInfo.networkName, "TestNet");
    EXPECT_EQ(lastInfo.placement, "shop");
    EXPECT_DOUBLE_EQ(lastInfo.revenue, 0.0625);
    EXPECT_EQ(lastInfo.revenuePrecision, "undefined");
    // The traffic line has to carry the same revenue as the listener got.
    const auto line = env.Lines("ads", "OnAdRevenuePaid").back();
    EXPECT_EQ(line["args"]["revenue"], 0.0625);
    EXPECT_EQ(line["args"]["kind"], "interstitial");
}

TEST_F(MediationSdkTest, BannerShownBeforeLoadAppearsWhenItLoads) {
    Set("banner_refresh", "0");
    ads.CreateBanner("ban", sdk::BannerPosition::TopCenter);
    ads.SetBannerWidth("ban", 320);
    ads.SetBannerPlacement("ban", "battle");
    // The banner has not loaded yet, so the request is only remembered: nothing is visible now,
    // and the load makes it appear and count as an impression without another ShowBanner.
    ads.ShowBanner("ban");
    EXPECT_FALSE(ads.VisibleBanner().has_value());
    env.Advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"banner:loaded", "banner:revenue"}));
    const auto view = ads.VisibleBanner();
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->position, sdk::BannerPosition::TopCenter);
    EXPECT_EQ(view->width, 320);
    EXPECT_EQ(view->placement, "battle");
    ads.HideBanner("ban");
    EXPECT_FALSE(ads.VisibleBanner().has_value());
    ads.ShowBanner("ban");
    env.RunDue();
    EXPECT_EQ(events.back(), "banner:revenue") << "showing a loaded banner again is an impression";
}

TEST_F(MediationSdkTest, ShownBannerRefreshesUntilHiddenOrStopped) {
    Set("banner_refresh", "30");
    ads.CreateBanner("ban", sdk::BannerPosition::BottomCenter);
    env.Advance(1);
    ads.ShowBanner("ban");
    // Counted from the show, refreshes fall at 30 s and 60 s, and the next would be at 90 s, so
    // the total is three.
    env.Advance(61);  // one impression at show, two refreshes
    EXPECT_EQ(std::count(events.begin(), events.end(), "banner:revenue"), 3);
    ads.StopBannerAutoRefresh("ban");
    events.clear();
    // The banner is not hidden, so the silence comes from the stop alone. At one refresh per 30 s,
    // 100 s would otherwise have brought three more.
    env.Advance(100);
    EXPECT_TRUE(events.empty());
}

TEST_F(MediationSdkTest, BannerCallsWithoutACreatedBannerAreRecordedAsErrors) {
    // The two calls report differently: this one leaves its error in the traffic line, while
    // LoadBanner tells the listener, which is why events holds one entry.
    ads.ShowBanner("never-created");
    ads.LoadBanner("never-created");
    env.RunDue();
    EXPECT_EQ(events, std::vector<std::string>{"banner:load_failed:InvalidAdUnit"});
    EXPECT_EQ(env.Lines("ads", "ShowBanner").back()["args"]["error"],
              "no banner was created for this ad unit");
}

TEST_F(MediationSdkTest, ImpressionObserversSeeEveryKindUntilRemoved) {
    std::vector<AdKind> seen;
    const int id =
        ads.AddImpressionObserver([&](AdKind k, const sdk::AdInfo&) { seen.push_back(k); });
    LoadRewarded();
    ads.ShowRewardedAd("rw");
    env.Advance(20);
    // The same ad is loaded and shown again after the removal, so a second entry in seen would
    // mean the observer was still attached.
    ads.RemoveImpressionObserver(id);
    ads.LoadRewardedAd("rw");
    env.Advance(1);
    ads.ShowRewardedAd("rw");
    env.Advance(20);
    EXPECT_EQ(seen, std::vector<AdKind>{AdKind::Rewarded});
}

TEST(MediationSdkLifetime, CallbacksDueAfterDestructionAreDropped) {
    sdk_test::FakeEnvironment env;
    int calls = 0;
    {
        sdk::MediationSdk ads{env};
        ads.SetSdkKey("k");
        ads.SetOnSdkInitialized([&] { ++calls; });
        ads.Initialize();
    }
    // The queued step outlives the SDK. When its time comes it has to notice that its owner is
    // gone and do nothing, as the zero count shows.
    EXPECT_EQ(env.Pending(), 1u);
    env.Advance(10);
    EXPECT_EQ(calls, 0);
}

}  // namespace

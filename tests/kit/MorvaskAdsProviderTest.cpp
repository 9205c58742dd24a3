/*
 * Exercises the self-promotion ad provider in a started engine whose network is reported
 * unreachable. The fixture starts the engine, marks it offline, creates the ads service and runs
 * two frames; tests then show pictures through the service or call the provider directly. Tests
 * that need a chosen download answer install a recording fetcher before calling
 * InitializeWwwImage. A downloaded result passes through the main-thread queue, so a frame has to
 * run before WwwImage and the cache file can be checked. Time scale, listener volume and pause are
 * engine-wide state that a picture changes while it is up and puts back when it closes.
 */
#include <thread>

#include "AdsTestSupport.hpp"
#include "engine/Fetcher.hpp"
#include "engine/audio/AudioModule.hpp"
#include "port/Threads.hpp"

namespace kittest {
namespace {

using morvask::FakeAdWindow;
using morvask::MorvaskAdsProvider;

// Records each address and answers with `response`, on this thread or on a worker.
class FakeFetcher : public engine::Fetcher {
  public:
    void Get(const std::string& url, std::function<void(engine::FetchResponse)> done) override {
        // The address is recorded on the calling thread before either kind of answer, so a test
        // can read urls without waiting for the worker.
        urls.push_back(url);
        if (threaded)
            worker = std::thread([done, r = response] { done(r); });
        else
            done(response);
    }
    ~FakeFetcher() override {
        // Destroying a joinable std::thread calls std::terminate. The check covers a worker that
        // was never started and one the test has already joined.
        if (worker.joinable()) worker.join();
    }
    std::vector<std::string> urls;
    engine::FetchResponse response;
    bool threaded = false;
    std::thread worker;
};

// Only the self-promotion provider, offline.
class MorvaskAdsProviderTest : public AdsTest {
  protected:
    // Runs before a test body can call Offline(), so the setting is in place by the time Start()
    // runs.
    MorvaskAdsProviderTest() { settings["isAppLovinActive"] = false; }

    AdsService& Offline() {
        Start();
        // Set between Start() and MakeAds(), so the service already finds the network unreachable
        // in its first frame.
        E().application.internetReachable = false;
        AdsService& ads = MakeAds();
        Frames(2);
        return ads;
    }
    FakeAdWindow& Window(AdsService& ads) { return *SelfPromo(ads)._fakeAdWindow; }
    std::shared_ptr<FakeFetcher> UseFetcher() {
        // Ownership is shared with the engine, so the test can go on reading urls and changing
        // response after the fetcher is installed.
        auto fetcher = std::make_shared<FakeFetcher>();
        E().LazyInstance<engine::Web>().SetFetcher(fetcher);
        return fetcher;
    }
    // Every file under the data folder, relative to it.
    std::vector<std::string> DataFiles() {
        std::vector<std::string> out;
        // The iterator throws if the data folder does not exist, so something must have been
        // written there first.
        for (const auto& e : fs::recursive_directory_iterator(root / "data"))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root / "data").string());
        // Directory iteration has no specified order; sorting makes the result the same on each
        // run.
        std::sort(out.begin(), out.end());
        return out;
    }
    static morvask::SelfAdImageSettings Entry(std::string folder) {
        morvask::SelfAdImageSettings s;
        s._gameFolderName = folder;
        // The identifier follows from the folder: MoatKeepers gives games.rampartriot.MoatKeepers,
        // which the rotation test expects at the end of the store address.
        s._applicationIdentifier = "games.rampartriot." + folder;
        return s;
    }
};

TEST_F(MorvaskAdsProviderTest, ServesFullScreenSlotsOnlyOffline) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    EXPECT_TRUE(p.IsAdsReady(AdType::Interstitial));
    EXPECT_TRUE(p.IsAdsReady(AdType::AppOpen));
    EXPECT_FALSE(p.IsAdsReady(AdType::Rewarded));
    EXPECT_FALSE(p.IsAdsReady(AdType::InterstitialBanner));
    // No frame runs after this change, so readiness has to follow the current flag and not a value
    // remembered from an earlier frame.
    E().application.internetReachable = true;
    EXPECT_FALSE(p.IsAdsReady(AdType::Interstitial));

    // An optional tells a callback that never came from one that came with false. No frame runs
    // before the check, so the answer must arrive inside ShowRewarded.
    std::optional<bool> rewarded;
    p.ShowRewarded([&](bool ok) { rewarded = ok; }, {});
    EXPECT_EQ(rewarded, false) << "rewarded ads are not served, answered at once";
}

TEST_F(MorvaskAdsProviderTest, PictureFreezesTheGameAndClosingRestoresIt) {
    AdsService& ads = Offline();
    auto& listener = E().Module<engine::AudioModule>().listener;
    // A volume that is neither 0 nor 1 tells a restored value from one merely reset.
    listener.volume = 0.7f;
    E().time.timeScale = 1;
    int calls = 0, completes = 0;
    auto sub = ads.onAdShowComplete.Subscribe([&](AdType, bool) { ++completes; });
    ads.ShowInterstitial([&] { ++calls; });

    FakeAdWindow& window = Window(ads);
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(E().time.timeScale, 0);
    EXPECT_EQ(listener.volume, 0);
    EXPECT_TRUE(listener.pause);
    EXPECT_EQ(window.ShownPicture().name, "Morvask/FakeAd/MoatKeepers/vertical");
    ASSERT_TRUE(window.ShownPicture().picture);
    EXPECT_EQ(window.ShownPicture().picture->width, 108);
    EXPECT_EQ(calls, 0);

    // The countdown runs on real time although game time stands still.
    engine::Text& timer = *window._timerText;
    engine::GameObject& close = window._closeAdButton->gameObject();
    std::vector<std::string> shown;
    // The loop runs 354 single frames and keeps a label only when it differs from the last one,
    // which leaves six entries. The "0" has a stretch of its own: the close button is still hidden
    // when the loop ends and appears within the 0.2 seconds that follow.
    for (int i = 0; i < 5.9 * 60; ++i) {
        Frames(1);
        if (shown.empty() || shown.back() != timer.text) shown.push_back(timer.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    EXPECT_FALSE(close.activeSelf());
    Run(0.2);
    EXPECT_TRUE(close.activeSelf());
    EXPECT_FALSE(timer.gameObject().activeSelf());

    // Window, time scale and sound must be back as soon as the button event returns. The callback
    // and the completion event are only checked two frames later.
    window._closeAdButton->onClick.Raise();
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(E().time.timeScale, 1);
    EXPECT_FLOAT_EQ(listener.volume, 0.7f);
    EXPECT_FALSE(listener.pause);
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completes, 1);
}

TEST_F(MorvaskAdsProviderTest, RotationSkipsEntriesWithoutPictureOrLink) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    morvask::SelfAdImageSettings noLink = Entry("BanneretBrawl");
    noLink._applicationIdentifier.clear();
    // NoSuchGame has an identifier but no picture, while noLink has the BanneretBrawl picture but
    // no identifier, so each is left out for a different reason. Two of the four entries remain,
    // and four shows go round them twice.
    p.ads = {Entry("MoatKeepers"), Entry("NoSuchGame"), Entry("BanneretBrawl"), noLink};
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        int calls = 0;
        p.ShowInterstitial([&] { ++calls; }, {});
        ASSERT_TRUE(p.IsShowing());
        order.push_back(p.CurrentAd()->_gameFolderName);
        // The provider was called directly here, and its callback is due by the time HideFakeAd
        // returns, with no frame in between.
        Window(ads).HideFakeAd();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"MoatKeepers", "BanneretBrawl", "MoatKeepers",
                                               "BanneretBrawl"}));
    EXPECT_EQ(E().application.openedUrls.size(), 0u);
    // The fifth show comes round to MoatKeepers again, hence the identifier in the address below.
    // The four earlier shows opened no page; following the link does.
    p.ShowInterstitial({}, {});
    Window(ads).GoToUrl();
    ASSERT_EQ(E().application.openedUrls.size(), 1u);
    EXPECT_EQ(E().application.openedUrls[0],
              "https://play.google.com/store/apps/details?id=games.rampartriot.MoatKeepers");
}

TEST_F(MorvaskAdsProviderTest, NothingToShowChangesNothingAndCallsBackOnce) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    p.ads = {Entry("NoSuchGame")};
    auto& listener = E().Module<engine::AudioModule>().listener;
    listener.volume = 0.4f;
    // At half speed, both a freeze to 0 and a reset to 1 would be noticed.
    E().time.timeScale = 0.5f;
    int calls = 0;
    p.ShowInterstitial([&] { ++calls; }, {});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Window(ads).IsShown());
    // A hide with no picture up restores nothing it never saved.
    EXPECT_TRUE(p.TryHideAd(AdType::Interstitial, {}));
    EXPECT_EQ(E().time.timeScale, 0.5f);
    EXPECT_FLOAT_EQ(listener.volume, 0.4f);
    EXPECT_FALSE(listener.pause);
}

TEST_F(MorvaskAdsProviderTest, BannerHideDoesNotEndThePicture) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    int calls = 0;
    p.ShowInterstitial([&] { ++calls; }, {});
    ASSERT_TRUE(p.IsShowing());
    // The banner hide goes through the service while a full-screen picture is up. Ending the
    // picture here would call the interstitial callback before the player had closed it.
    ads.HideBanner();
    EXPECT_TRUE(p.IsShowing());
    EXPECT_EQ(calls, 0);
}

TEST_F(MorvaskAdsProviderTest, DownloadedPictureIsCachedUnderItsFixedNameOnly) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    auto fetcher = UseFetcher();
    fetcher->response = {true, 200, "", SolidPng(30, 40)};
    // The path and the query both contain parent-folder steps, so a cache name taken from this
    // address would not match the one fixed name checked below.
    const std::string hostile =
        "https://cdn.example/../../x/../../evil.png?file=/../../../tmp/pwn&";
    p.verticalImageURL = hostile;
    p.horizontalImageURL = "https://cdn.example/h.png?";
    p.InitializeWwwImage(true);
    // Both orientations have an address, but only the vertical picture is requested.
    ASSERT_EQ(fetcher->urls.size(), 1u);
    // The application identifier is appended directly to the configured address, so that address
    // has to end in a character such as "?" or "&" that lets a query continue.
    EXPECT_EQ(fetcher->urls[0], hostile + E().application.identifier + "&market=android");
    EXPECT_FALSE(p.WwwImage()) << "applied on the main thread's next drain";
    Frames(1);
    ASSERT_TRUE(p.WwwImage());
    EXPECT_EQ(p.WwwImage()->picture->height, 40);
    const auto files = DataFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "Data/verticalImage.png"), files.end());
    // Other files may exist elsewhere in the data folder. Under Data/ the single permitted name is
    // verticalImage.png; rfind with position 0 serves as a starts-with test.
    for (const std::string& f : files)
        EXPECT_TRUE(f == "Data/verticalImage.png" || f.rfind("Data/", 0) != 0) << f;
    // The cache holds the downloaded bytes as they came, not a re-encoded picture.
    EXPECT_EQ(ReadFile(root / "data" / "Data" / "verticalImage.png"), fetcher->response.body);
    EXPECT_FALSE(fs::exists(root / "tmp")) << "nothing outside the cache";

    // With downloads on, the rotation shows the downloaded picture.
    p.downloadImageFromWWW = true;
    p.ShowInterstitial({}, {});
    EXPECT_EQ(Window(ads).ShownPicture().name, "Data/verticalImage.png");
}

TEST_F(MorvaskAdsProviderTest, UndecodableDownloadIsNeitherCachedNorShown) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    auto fetcher = UseFetcher();
    // Half of a real PNG still begins with a valid signature, so looking at the first bytes alone
    // would accept it; the whole picture has to decode.
    std::string truncated = SolidPng(30, 40);
    truncated.resize(truncated.size() / 2);
    for (const std::string& body : {std::string("<html>not found</html>"), truncated}) {
        fetcher->response = {true, 200, "", body};
        p.verticalImageURL = "https://cdn.example/v.png?";
        p.InitializeWwwImage(true);
        Frames(1);
        EXPECT_FALSE(p.WwwImage());
        EXPECT_FALSE(fs::exists(root / "data" / "Data" / "verticalImage.png"));
    }
    EXPECT_EQ(CountLog("does not decode", engine::LogType::Warning), 2);
    p.downloadImageFromWWW = true;
    p.ShowInterstitial({}, {});
    EXPECT_EQ(Window(ads).ShownPicture().name, "Morvask/FakeAd/MoatKeepers/vertical");
}

TEST_F(MorvaskAdsProviderTest, CachedPictureIsUsedAndADamagedOneFetchedAgain) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    auto fetcher = UseFetcher();
    fetcher->response = {true, 200, "", SolidPng(8, 8)};
    p.verticalImageURL = "https://cdn.example/v.png?";
    WriteFile(root / "data" / "Data" / "verticalImage.png", SolidPng(12, 12));
    p.InitializeWwwImage(false);
    // With false, a cache file that decodes is used at once, without a request or a frame. The
    // width of 12 tells it from the fetcher's picture, which is 8 wide.
    EXPECT_TRUE(fetcher->urls.empty());
    ASSERT_TRUE(p.WwwImage());
    EXPECT_EQ(p.WwwImage()->picture->width, 12);

    WriteFile(root / "data" / "Data" / "verticalImage.png", "garbage");
    p.InitializeWwwImage(false);
    EXPECT_EQ(fetcher->urls.size(), 1u) << "a damaged cache is fetched again";
    Frames(1);
    EXPECT_EQ(p.WwwImage()->picture->width, 8);
}

TEST_F(MorvaskAdsProviderTest, DownloadFinishedOnAnotherThreadWaitsForTheMainThread) {
    if (!port::kHasThreads) GTEST_SKIP() << "this build has no threads";
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    auto fetcher = UseFetcher();
    fetcher->threaded = true;
    fetcher->response = {true, 200, "", SolidPng(16, 9)};
    p.verticalImageURL = "https://cdn.example/v.png?";
    p.InitializeWwwImage(true);
    // Joining first proves that the download has finished, so the empty picture below means that
    // the result is waiting in the queue, not that it is late.
    fetcher->worker.join();
    EXPECT_FALSE(p.WwwImage()) << "the worker only posted the result";
    EXPECT_FALSE(fs::exists(root / "data" / "Data" / "verticalImage.png"));
    EXPECT_EQ(E().mainThread.Pending(), 1u);
    Frames(1);
    EXPECT_TRUE(p.WwwImage());
}

TEST_F(MorvaskAdsProviderTest, FailedDownloadDoesNothing) {
    AdsService& ads = Offline();
    MorvaskAdsProvider& p = SelfPromo(ads);
    p.verticalImageURL = "https://cdn.example/v.png?";
    p.InitializeWwwImage(true);  // the engine's own fetcher is offline
    Frames(1);
    EXPECT_FALSE(p.WwwImage());
    // Even the cache folder must not appear after a failure.
    EXPECT_FALSE(fs::exists(root / "data" / "Data"));
    EXPECT_EQ(CountLog("download failed", engine::LogType::Warning), 1);
}

}  // namespace
}  // namespace kittest

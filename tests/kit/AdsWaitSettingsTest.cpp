#include <chrono>
#include <ostream>
#include <string>

#include "AdsTestSupport.hpp"

namespace kittest {
namespace {

using morvask::AdsServiceOptions;
using morvask::AdsSettings;

// An app that starts offline: the self-promotion provider is ready before the mediation SDK has
// loaded anything, so an app-open ad at start would take the screen and stop game time for good.
class AdsWaitSettings : public AdsTest {
  protected:
    AdsWaitSettings() {
        settings["isAppOpenAdsActive"] = true;
        settings["isApplovinOpenAdsActive"] = true;
    }
    AdsService& StartOffline() {
        Start();
        E().application.internetReachable = false;
        return MakeAds();
    }
    // Game time runs through `seconds` and no ad takes the screen.
    void ExpectGameRuns(AdsService& ads, double seconds) {
        const float before = E().time.time;
        Run(seconds);
        EXPECT_NEAR(E().time.time - before, seconds, 0.05);
        EXPECT_EQ(E().time.timeScale, 1);
        EXPECT_FALSE(SelfPromo(ads).IsShowing());
        EXPECT_EQ(CountOps("ShowAppOpenAd"), 0);
    }
};

struct UnsafeWait {
    const char* field;
    Json value;
    const char* problem;  // how the error line goes on after the field
    float (AdsSettings::*read)() const;
    float kept;  // the default in force instead
};

void PrintTo(const UnsafeWait& c, std::ostream* out) {
    *out << c.field << " = " << c.value.dump();
}

class UnsafeWaitSetting : public AdsWaitSettings,
                          public ::testing::WithParamInterface<UnsafeWait> {};

TEST_P(UnsafeWaitSetting, IsRejectedWithOneLineNamingFileAndFieldAndTheGameRuns) {
    const UnsafeWait& c = GetParam();
    settings[c.field] = c.value;
    AdsService& ads = StartOffline();
    ExpectGameRuns(ads, 5);
    ASSERT_TRUE(ads.Settings());
    EXPECT_EQ(((*ads.Settings()).*c.read)(), c.kept);
    const std::string line = std::string("Morvask/MKSettings.json: field '") + c.field +
                             "' expected a number of seconds " + c.problem;
    EXPECT_EQ(CountLog(line, engine::LogType::Error), 1) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Kit, UnsafeWaitSetting,
    ::testing::Values(UnsafeWait{"appOpenAdsCooldown", 0, "from 1 up, found 0",
                                 &AdsSettings::AppOpenAdsCooldown, 60},
                      UnsafeWait{"appOpenAdsCooldown", 0.5, "from 1 up, found 0.5",
                                 &AdsSettings::AppOpenAdsCooldown, 60},
                      UnsafeWait{"appOpenAdsCooldown", -30, "from 1 up, found -30",
                                 &AdsSettings::AppOpenAdsCooldown, 60},
                      UnsafeWait{"interstitialPlayCooldown", -1, "from 0 up, found -1",
                                 &AdsSettings::InterstitialPlayCooldown, 60},
                      UnsafeWait{"firstSessionInterstitialPlayCooldown", -0.25,
                                 "from 0 up, found -0.25",
                                 &AdsSettings::FirstInterstitialPlayCooldown, 120}));

TEST_F(AdsWaitSettings, StartingUpIsNoReturnFromTheBackgroundWhateverTheClockSays) {
    settings["appOpenAdsCooldown"] = AdsServiceOptions::kMinAppOpenAdsCooldown;
    AdsService& ads = StartOffline();
    clock->Advance(std::chrono::minutes(5));  // a slow first frame
    ExpectGameRuns(ads, 5);
    EXPECT_EQ(CountLog("appOpenAdsCooldown"), 0) << "the least cooldown is a valid one";

    // A real trip to the background of the least cooldown brings its ad.
    E().SetPause(true);
    clock->Advance(std::chrono::seconds(AdsServiceOptions::kMinAppOpenAdsCooldown));
    Frames(2);
    E().SetPause(false);
    Frames(2);
    EXPECT_EQ(CountOps("ShowAppOpenAd"), 1);
}

// The self-promotion window hides its close button for this long while game time stands still.
class BlockTime : public AdsWaitSettings, public ::testing::WithParamInterface<double> {};

TEST_P(BlockTime, OutsideZeroToTheMostIsALoadErrorNamingTheField) {
    const fs::path prefab = root / "content" / "Morvask" / "MorvaskAds.json";
    Json data = Json::parse(ReadFile(prefab));
    const std::string text = data.dump();
    const std::string shipped = "\"_blockAdTimeMax\":6";
    ASSERT_NE(text.find(shipped), std::string::npos);
    std::string changed = text;
    changed.replace(changed.find(shipped), shipped.size(),
                    "\"_blockAdTimeMax\":" + Json(GetParam()).dump());
    WriteFile(prefab, changed);
    Start();
    try {
        MakeAds();
        ADD_FAILURE() << "a block time of " << GetParam() << " s loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.field, "_blockAdTimeMax");
        EXPECT_NE(e.problem.find("expected 0 to 30 seconds"), std::string::npos) << e.problem;
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, BlockTime, ::testing::Values(-1.0, 30.5, 1e9));

}  // namespace
}  // namespace kittest

/*
 * Checks the SDKs as one set: finding one by name, passing a setting to it by name, and the
 * traffic lines they write to the environment they share. Set takes an SDK name, a setting and a
 * text value; it returns whether the value was taken and fills an error text when it was not. Keys
 * have to be masked before a line is recorded, even when they turn up in an argument that is not
 * meant for a key.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeEnvironment.hpp"
#include "sdk/SdkSet.hpp"

namespace {

TEST(SdkSet, FindsEveryStandInByItsTrafficName) {
    sdk_test::FakeEnvironment env;
    sdk::SdkSet set{env};
    // Addresses are compared, so Find has to return the very object the accessor returns, not a
    // copy.
    EXPECT_EQ(set.Find("ads"), &set.Ads());
    EXPECT_EQ(set.Find("appmetrica"), &set.AppMetrica());
    EXPECT_EQ(set.Find("firebase"), &set.Firebase());
    EXPECT_EQ(set.Find("facebook"), &set.Facebook());
    EXPECT_EQ(set.Find("tenjin"), &set.Tenjin());
    EXPECT_EQ(set.Find("store"), &set.Store());
    // Lookup respects case: "ads" is found and "Ads" is not.
    EXPECT_EQ(set.Find("Ads"), nullptr);
}

TEST(SdkSet, SettingsAcceptGoodValuesAndRejectTheRest) {
    sdk_test::FakeEnvironment env;
    sdk::SdkSet set{env};
    struct Case {
        const char* sdk;
        const char* setting;
        const char* value;
        bool ok;
    };
    // The rows share one set and accepted values stay, so their order matters to the checks after
    // the loop. Numbers must parse as a whole and lie in range, which is why "0.5x", "nan" and
    // "1.5" fail as a fill. An unknown SDK or setting is an error too.
    const Case cases[] = {
        {"ads", "fill", "0.25", true},
        {"ads", "fill", "1.5", false},
        {"ads", "fill", "-0.1", false},
        {"ads", "fill", "half", false},
        {"ads", "fill", "0.5x", false},
        {"ads", "fill", "nan", false},
        {"ads", "fill", "", false},
        {"ads", "fill_rewarded", "false", true},
        {"ads", "fill_mrec", "1", false},
        {"ads", "latency", "2.5", true},
        {"ads", "latency", "-1", false},
        {"ads", "show_failure", "true", true},
        {"ads", "show_failure_banner", "1", false},
        {"ads", "length_rewarded", "30", true},
        {"ads", "reachable", "off", true},
        {"ads", "reachable", "maybe", false},
        {"ads", "precision", "estimated", true},
        {"ads", "precision", "rough", false},
        {"ads", "volume", "1", false},
        {"appmetrica", "reachable", "no", true},
        {"appmetrica", "fill", "1", false},
        {"firebase", "check_status", "unavailable", true},
        {"firebase", "check_status", "UnavailableUpdating", true},
        {"firebase", "check_status", "broken", false},
        {"firebase", "check_delay", "3", true},
        {"facebook", "init_failure", "0.5", true},
        {"tenjin", "reachable", "false", true},
        {"tenjin", "network", "", false},
        {"store", "currency", "EUR", true},
        {"store", "currency", "euro", false},
        {"store", "product_type", "gift", false},
        {"unknown_sdk", "fill", "1", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(set.Set(c.sdk, c.setting, c.value, error), c.ok)
            << c.sdk << " " << c.setting << " " << c.value << ": " << error;
        // The error text must agree with the result: empty on success, filled on rejection.
        EXPECT_EQ(error.empty(), c.ok) << c.sdk << " " << c.setting << " " << c.value;
    }
    // 0.25 went to the kinds together and outlasted the rejected fills after it. The later
    // fill_rewarded row then replaced rewarded alone, with "false" read as 0.
    EXPECT_EQ(set.Ads().Settings()["fill_interstitial"], 0.25);
    EXPECT_EQ(set.Ads().Settings()["fill_rewarded"], 0.0);
    EXPECT_EQ(set.Firebase().Settings()["check_status"], "UnavailableUpdating");
}

TEST(SdkSet, ARejectedValueChangesNothing) {
    sdk_test::FakeEnvironment env;
    sdk::SdkSet set{env};
    std::string error;
    ASSERT_TRUE(set.Set("ads", "latency", "2", error)) << error;
    EXPECT_FALSE(set.Set("ads", "latency", "-5", error));
    // The refused -5 leaves the earlier 2 in place, and the error has to name the setting.
    EXPECT_EQ(set.Ads().Settings()["latency"], 2.0);
    EXPECT_NE(error.find("latency"), std::string::npos) << error;
}

// Every call that takes a key, and a few that should not get one but do.
TEST(SdkSet, KeysNeverReachTheTraffic) {
    sdk_test::FakeEnvironment env;
    sdk::SdkSet set{env};
    const std::string sdkKey = "SDKKEY-0123456789abcdef";
    const std::string metricaKey = "METRICA-fedcba9876543210";
    const std::string tenjinKey = "TENJINKEY7Q2W3E4R5T6Y7U8I9O0P1A2S";

    set.Ads().SetSdkKey(sdkKey);
    set.Ads().Initialize();
    set.AppMetrica().Activate({.apiKey = metricaKey});
    set.Tenjin().GetInstance(tenjinKey)->Connect();
    env.Advance(1);
    // From here on keys are passed where other text belongs: as an ad unit id, inside an event
    // name, as a JSON member name, as an event value, and as a parameter of a different SDK.
    set.Ads().LoadInterstitial(sdkKey);  // a key where an ad unit id belongs
    set.AppMetrica().ReportEvent("key_" + metricaKey);
    set.AppMetrica().ReportEvent("params", R"({")" + tenjinKey + R"(":"x"})");
    set.Tenjin().SendEvent("e", tenjinKey);
    set.Firebase().LogEvent("e", {{"p", metricaKey}});
    env.Advance(5);

    // Keeps the loop below from passing merely because little or nothing was recorded.
    ASSERT_GT(env.lines.size(), 8u);
    for (const auto& line : env.lines) {
        // Searches the whole line as text, so a key is found in whichever field it sits, names
        // included.
        const std::string text = line.dump();
        for (const std::string& key : {sdkKey, metricaKey, tenjinKey}) {
            EXPECT_EQ(text.find(key), std::string::npos) << text;
        }
    }
    // The line says only that a key was given, as a boolean.
    EXPECT_EQ(env.Lines("ads", "SetSdkKey")[0]["args"]["key_set"], true);
    EXPECT_EQ(env.Lines("appmetrica", "Activate")[0]["args"]["key_set"], true);
    EXPECT_EQ(env.Lines("tenjin", "GetInstance")[0]["args"]["key_set"], true);
    // Masking replaces just the key within a longer string, so the "key_" in front of it survives.
    EXPECT_EQ(env.Lines("appmetrica", "ReportEvent")[0]["args"]["name"], "key_***");
}

TEST(SdkSet, TrafficLinesCarryTimeSdkOperationAndArguments) {
    sdk_test::FakeEnvironment env;
    sdk::SdkSet set{env};
    env.Advance(12.5);
    set.Ads().SetHasUserConsent(false);
    ASSERT_EQ(env.lines.size(), 1u);
    // Compares the whole object, so an extra field would fail as surely as a wrong one. The time
    // is the simulated clock after the advance.
    EXPECT_EQ(env.lines[0], nlohmann::json::parse(
                                R"({"time":12.5,"sdk":"ads","op":"SetHasUserConsent",
                                    "args":{"value":false}})"));
}

}  // namespace

/*
 * Checks how the kit's settings are read from JSON and how analytics behaves with the result. The
 * first tests call FromJson directly: a bad field keeps its default and adds a line to the
 * problems list, while its neighbours still apply. The later ones start an engine, go through
 * MorvaskSettings::Load, and then look at logged errors, provider states and recorded SDK calls.
 * Load parses once per engine, so a changed file or setting has to be in place before Start() or
 * Restart().
 */
#include <set>

#include "KitTestSupport.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/analytics/AppmetricaAnalyticsProvider.hpp"
#include "kit/analytics/FirebaseAnalyticsProvider.hpp"
#include "kit/analytics/TenjinAnalyticsProvider.hpp"

namespace kittest {
namespace {

using morvask::AdType;
using morvask::AnalyticsProviderType;
using morvask::MorvaskSettings;

TEST(MorvaskSettingsDefaults, NewAssetHasTheDocumentedValues) {
    // No file has touched this object. A field that is absent from a file or refused falls back to
    // these same values.
    const MorvaskSettings s;
    EXPECT_EQ(s.firstSessionInterstitialPlayCooldown, 120);
    EXPECT_EQ(s.interstitialPlayCooldown, 60);
    EXPECT_EQ(s.appOpenAdsCooldown, 60);
    // App-open units default to the banner placeholders, not placeholders of their own.
    EXPECT_EQ(s.applovinAppOpenAdUnitIdAndroid, "YOUR_BANNER_AD_UNIT_ID");
    EXPECT_EQ(s.applovinAppOpenAdUnitIdAndroidAgeRestriction, "YOUR_BANNER_AD_UNIT_ID_AGE");
    EXPECT_EQ(s.applovinSdkKey, "YOUR_SDK_KEY");
    EXPECT_TRUE(s.appMetricaApiKey.empty());
    EXPECT_TRUE(s.tenjinApiKeyAndroid.empty());
    EXPECT_EQ(s.bannerBackgroundColor, (engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(s.applovinBannerPosition, 7);
    EXPECT_EQ(s.bannerWidth, 320);
    EXPECT_EQ(s.sessionTimeoutSec, 120u);
    EXPECT_EQ(s.storeType, 1);
    EXPECT_TRUE(s.adTypeStartLoadOrder.empty());
    EXPECT_TRUE(s.isAppLovinActive && s.isAppMetricaActive && s.isTenjinActive &&
                s.isFacebookSdkActive && s.isFirebaseActive);
    EXPECT_FALSE(s.isAdsServiceLogging || s.isAnalyticsServiceLogging);
}

TEST(MorvaskSettingsFile, ShippedFileNamesEveryFieldAndLoadsCleanly) {
    const Json shipped =
        Json::parse(ReadFile(fs::path(RR_TEST_CONTENT_DIR) / "Morvask/MKSettings.json"));
    std::vector<std::string> problems;
    // The test's Json value goes through text to become the engine::Json that FromJson is given.
    const MorvaskSettings s =
        MorvaskSettings::FromJson(engine::Json::parse(shipped.dump()), problems);
    // The streamed message is evaluated only when the check fails, which means the list has an
    // entry and front() is valid.
    EXPECT_TRUE(problems.empty()) << problems.front();
    std::set<std::string> fields;
    MorvaskSettings probe;
    probe.ForEachField([&](const char* name, auto&) { fields.insert(name); });
    // A field left out of the file loads without a problem by keeping its default, so an empty
    // problems list cannot reveal the gap. Each name is therefore looked up in the file as well.
    for (const std::string& name : fields) EXPECT_TRUE(shipped.contains(name)) << name;
    // Adding or removing a settings field means changing this count, and a new field must also be
    // written to the shipped file.
    EXPECT_EQ(fields.size(), 58u);
    ASSERT_EQ(s.adTypeStartLoadOrder.size(), 4u);
    EXPECT_EQ(s.adTypeStartLoadOrder[0], (morvask::AdTypeOrder{true, AdType::Rewarded}));
    EXPECT_EQ(s.adTypeStartLoadOrder[3].adType, AdType::InterstitialBanner);
}

// A field's value as comparable text.
std::string FieldText(MorvaskSettings s, std::string_view wanted) {
    // The visitor passes over fields with other names, so a name that matches nothing yields empty
    // text. Comparing two such results would succeed without testing anything.
    std::string out;
    s.ForEachField([&](const char* name, auto& v) {
        if (name != wanted) return;
        using T = std::decay_t<decltype(v)>;
        // Load-order entries and colours are turned into text by hand, and other types convert
        // through engine::Json. An entry with the flag set starts with "1:". The choice has to be
        // if constexpr, because a branch need not compile for the other field types.
        if constexpr (std::is_same_v<T, std::vector<morvask::AdTypeOrder>>) {
            for (const auto& o : v)
                out += std::to_string(o.isStartLoadImmediately) + ":" +
                       std::string(morvask::AdTypeName(o.adType)) + " ";
        } else if constexpr (std::is_same_v<T, engine::Color>) {
            out = engine::Json::array({v.r, v.g, v.b, v.a}).dump();
        } else {
            out = engine::Json(v).dump();
        }
    });
    return out;
}

// One bad field: an error line naming it, its default kept, the rest of the file still used.
struct BadField {
    const char* field;
    Json value;
    // A fragment of the message, so the wording around it can change without breaking the case.
    const char* expectedProblem;
};

class MorvaskSettingsBadField : public ::testing::TestWithParam<BadField> {};

TEST_P(MorvaskSettingsBadField, KeepsTheDefaultAndNamesTheField) {
    const BadField& c = GetParam();
    // Two valid neighbours accompany the bad field. When interstitialPlayCooldown is itself the
    // bad field, the next statement replaces 45 with -1, which is why the check for 45 is skipped
    // in that case.
    Json j = {{"interstitialPlayCooldown", 45}, {"isTenjinActive", false}};
    j[c.field] = c.value;
    std::vector<std::string> problems;
    const MorvaskSettings s = MorvaskSettings::FromJson(engine::Json::parse(j.dump()), problems);
    ASSERT_EQ(problems.size(), 1u);
    // The quotes are part of the search, so a longer field name that merely contains this one does
    // not match.
    EXPECT_NE(problems[0].find(std::string("'") + c.field + "'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expectedProblem), std::string::npos) << problems[0];
    if (std::string_view(c.field) != "interstitialPlayCooldown") {
        EXPECT_EQ(s.interstitialPlayCooldown, 45);
    }
    // Comparing with a freshly built object works for a field of any type and needs no expected
    // default in the table.
    EXPECT_EQ(FieldText(s, c.field), FieldText(MorvaskSettings{}, c.field));
}

// Ranges are tested from outside, such as 9 for a field that allows 0 to 3. A list with one wrong
// element is refused whole: "a" in facebookAppIds is not kept, because the field must equal its
// default.
INSTANTIATE_TEST_SUITE_P(
    Cases, MorvaskSettingsBadField,
    ::testing::Values(BadField{"bannerWidth", "wide", "expected a whole number"},
                      BadField{"sessionTimeoutSec", -5, "from 0 up"},
                      BadField{"storeType", 9, "from 0 to 3"},
                      BadField{"applovinBannerPosition", 2.5, "whole number"},
                      BadField{"isAppLovinActive", "yes", "true or false"},
                      BadField{"interstitialPlayCooldown", -1, "from 0 up"},
                      BadField{"appMetricaApiKey", 12345, "expected text"},
                      BadField{"facebookAppIds", Json::array({"a", 3}), "list of texts"},
                      BadField{"bannerBackgroundColor", "blue", "colour"},
                      BadField{"adTypeStartLoadOrder", Json::array({{{"adType", "Sideways"}}}),
                               "adType"}));

TEST(MorvaskSettingsFile, UnknownFieldIsReportedAndIgnored) {
    std::vector<std::string> problems;
    const MorvaskSettings s = MorvaskSettings::FromJson(
        engine::Json::parse(R"({"isAppLovinActiv": false, "bannerWidth": 300})"), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("'isAppLovinActiv' is no settings field"), std::string::npos);
    // The misspelt key lacks the final "e", so its false does not reach the real field, while
    // bannerWidth beside it still applies.
    EXPECT_TRUE(s.isAppLovinActive);
    EXPECT_EQ(s.bannerWidth, 300);
}

// A settings file the kit cannot use: analytics comes up off, with the error line, and frames run.
class BrokenSettings : public KitTest {};

TEST_F(BrokenSettings, MissingOrUnparsableFileLeavesAnalyticsOffWithoutCrashing) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // nothing: no file
        const char* expectedLine;
    };
    const Case cases[] = {
        {"missing", std::nullopt, MorvaskSettings::kNotFoundError},
        {"not JSON", "{\"isAppLovinActive\": tru", "is not valid JSON"},
        {"not an object", "[1, 2, 3]", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customSettingsFile = true;
        std::error_code ec;
        // The file of the previous case must not reach the next one. The error code is ignored
        // because having no file to remove is fine.
        fs::remove(SettingsFile(), ec);
        if (c.text) WriteFile(SettingsFile(), *c.text);
        // The file is changed before this call because the engine started here is the one that
        // reads it.
        Restart();
        EXPECT_EQ(MorvaskSettings::Load(E()), nullptr);
        morvask::AppMetricaActivator::Activate(E());
        morvask::AnalyticsService& service = MakeService();
        Frames(120);
        // For the missing file, expectedLine is kNotFoundError itself, so both checks look for the
        // same line. A file that exists but cannot be used must log its own reason and the
        // not-found line as well.
        EXPECT_GE(CountLog(c.expectedLine, engine::LogType::Error), 1) << LogText();
        EXPECT_GE(CountLog(MorvaskSettings::kNotFoundError, engine::LogType::Error), 1);
        EXPECT_FALSE(service.SendEvent(AnalyticsProviderType::AppMetrica, "stage_start", "1"));
        EXPECT_FALSE(service.SendEvent(AnalyticsProviderType::Firebase, "stage_start"));
        for (auto type : {AnalyticsProviderType::AppMetrica, AnalyticsProviderType::Firebase,
                          AnalyticsProviderType::Facebook, AnalyticsProviderType::Tenjin}) {
            auto* p = Provider<morvask::AnalyticsProvider>(service, type);
            // A provider that is off must still exist and be found by its type.
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->IsEnabled());
            EXPECT_EQ(p->WaitingCount(), 0u) << "nothing is kept for a disabled provider";
        }
        EXPECT_TRUE(Calls("appmetrica", "ReportEvent").empty());
        EXPECT_FALSE(Sdks().AppMetrica().IsActivated());
    }
}

TEST_F(BrokenSettings, BadFieldIsLoggedOnceAndTheRestOfTheFileApplies) {
    settings["sessionTimeoutSec"] = "two minutes";
    settings["isFirebaseActive"] = false;
    Start();
    const auto s = MorvaskSettings::Load(E());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sessionTimeoutSec, 120u);
    EXPECT_FALSE(s->isFirebaseActive);
    // This compares the pointers, not the contents: the second Load has to return the same object.
    EXPECT_EQ(MorvaskSettings::Load(E()), s) << "parsed once per engine";
    // Two Load calls have been made by now, but the bad field is reported by the single parse.
    EXPECT_EQ(CountLog("'sessionTimeoutSec'", engine::LogType::Error), 1);
    morvask::AnalyticsService& service = MakeService();
    Frames(5);
    EXPECT_FALSE(Provider<morvask::AnalyticsProvider>(service, AnalyticsProviderType::Firebase)
                     ->IsEnabled());
    EXPECT_TRUE(
        Provider<morvask::AnalyticsProvider>(service, AnalyticsProviderType::Tenjin)->IsEnabled());
}

class AppMetricaActivation : public KitTest {};

TEST_F(AppMetricaActivation, FirstLaunchIsAFreshInstallAndLaterLaunchesAreUpdates) {
    settings["sessionTimeoutSec"] = 45;
    settings["locationTracking"] = true;
    Start();
    // The first launch never calls Activate directly. Registering and then booting a scene must
    // lead to exactly one activation.
    morvask::AppMetricaActivator::Register(E());
    // A scene source pairs a test for the names it knows with a function that returns a builder.
    // This one knows "Boot" and builds an empty scene, which is enough for Boot() to succeed.
    E().scenes.AddSource({[](const std::string& n) { return n == "Boot"; },
                          [](const std::string&) { return [](engine::Scene&) {}; }});
    ASSERT_TRUE(E().Boot("Boot"));
    std::vector<Json> activate = Calls("appmetrica", "Activate");
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(activate[0]["first_activation_as_update"], false);
    EXPECT_EQ(activate[0]["session_timeout"], 45);
    EXPECT_EQ(activate[0]["location_tracking"], true);
    EXPECT_EQ(activate[0]["key_set"], true);
    EXPECT_TRUE(Sdks().AppMetrica().IsActivated());
    // The fallback of 1 would come back if nothing had been stored, so 0 proves that the first
    // launch wrote the key.
    EXPECT_EQ(E().prefs().GetInt(morvask::AppMetricaActivator::kFirstLaunchKey, 1), 0);

    // The stored preference outlives the restart, so the 0 written above makes this launch an
    // update. The recorded calls do not carry over, which is why one activation is expected again
    // and not two.
    Restart();
    morvask::AppMetricaActivator::Activate(E());
    activate = Calls("appmetrica", "Activate");
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(activate[0]["first_activation_as_update"], true);
}

TEST_F(AppMetricaActivation, EmptyKeyIsOneErrorLineAndNoActivation) {
    settings["appMetricaApiKey"] = "";
    Start();
    morvask::AppMetricaActivator::Activate(E());
    EXPECT_EQ(CountLog("appMetricaApiKey is empty", engine::LogType::Error), 1);
    EXPECT_TRUE(Calls("appmetrica", "Activate").empty());
    // The other settings are usable here, so AppMetrica refuses the event because of its own empty
    // key.
    morvask::AnalyticsService& service = MakeService();
    Frames(2);
    EXPECT_FALSE(service.SendEvent(AnalyticsProviderType::AppMetrica, "stage_start", "1"));
}

}  // namespace
}  // namespace kittest

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/Math.hpp"
#include "kit/AdType.hpp"
#include "kit/AdsSettings.hpp"

namespace engine {
class Engine;
}

namespace morvask {

// All configuration of the kit: the authored asset at resource path "Morvask/MKSettings"
// (content/Morvask/MKSettings.json). Members carry the defaults a new asset gets; a field the file
// leaves out, or gives a value of the wrong kind, keeps its default. Never written at run time.
//
// Keys and ad unit ids are a studio's own: the shipped file holds placeholders, and no code holds
// a fallback. The ads service's cooldown and placement options come from AdsServiceOptions.
struct MorvaskSettings : AdsServiceOptions {
    static constexpr const char* kResourcePath = "Morvask/MKSettings";
    // What a reader logs when Load() gives nothing.
    static constexpr const char* kNotFoundError =
        "Not found options file. Check path: Resources/Morvask/MKSettings.asset.";

    std::string privacyPolicy = "https://rampartriot.games/privacy-policy";
    bool isAdsServiceLogging = false;

    bool isAppLovinActive = true;
    bool useAgeRestrictionKeys = true;
    std::string applovinInterstitialAdUnitIdAndroid = "YOUR_INTERSTITIAL_AD_UNIT_ID";
    std::string applovinInterstitialAdUnitIdAndroidAgeRestriction =
        "YOUR_INTERSTITIAL_AD_UNIT_ID_AGE";
    std::string applovinInterstitialAdUnitIdIOS = "YOUR_INTERSTITIAL_AD_UNIT_ID";
    std::string applovinInterstitialAdUnitIdIOSAgeRestriction = "YOUR_INTERSTITIAL_AD_UNIT_ID_AGE";
    std::string applovinRewardedAdUnitIdAndroid = "YOUR_REWARDED_AD_UNIT_ID";
    std::string applovinRewardedAdUnitIdAndroidAgeRestriction = "YOUR_REWARDED_AD_UNIT_ID_AGE";
    std::string applovinRewardedAdUnitIdIOS = "YOUR_REWARDED_AD_UNIT_ID";
    std::string applovinRewardedAdUnitIdIOSAgeRestriction = "YOUR_REWARDED_AD_UNIT_ID_AGE";
    std::string applovinBannerAdUnitIdAndroid = "YOUR_BANNER_AD_UNIT_ID";
    std::string applovinBannerAdUnitIdAndroidAgeRestriction = "YOUR_BANNER_AD_UNIT_ID_AGE";
    std::string applovinBannerAdUnitIdIOS = "YOUR_BANNER_AD_UNIT_ID";
    std::string applovinBannerAdUnitIdIOSAgeRestriction = "YOUR_BANNER_AD_UNIT_ID_AGE";
    // The app-open defaults are the banner placeholders, not placeholders of their own.
    std::string applovinAppOpenAdUnitIdAndroid = "YOUR_BANNER_AD_UNIT_ID";
    std::string applovinAppOpenAdUnitIdAndroidAgeRestriction = "YOUR_BANNER_AD_UNIT_ID_AGE";
    std::string applovinAppOpenAdUnitIdIOS = "YOUR_BANNER_AD_UNIT_ID";
    std::string applovinAppOpenAdUnitIdIOSAgeRestriction = "YOUR_BANNER_AD_UNIT_ID_AGE";
    std::string applovinSdkKey = "YOUR_SDK_KEY";
    bool isApplovinOpenAdsActive = false;
    std::vector<AdTypeOrder> adTypeStartLoadOrder;
    engine::Color bannerBackgroundColor{0, 0, 1, 1};
    bool isDisableBannerAutoRefresh = false;
    bool isBannerAdaptive = false;
    int applovinBannerPosition = 7;  // 0 top left ... 7 bottom centre, 8 bottom right
    int bannerWidth = 320;

    bool isAnalyticsServiceLogging = false;
    bool isAppMetricaActive = true;
    std::string appMetricaApiKey;
    bool exceptionReporting = true;
    unsigned sessionTimeoutSec = 120;
    bool locationTracking = false;
    bool logs = false;
    bool handleFirstActivationAsUpdate = false;
    bool statisticSending = true;

    bool isTenjinActive = true;
    int storeType = 1;  // 0 unspecified, 1 Google Play, 2 Amazon, 3 other
    std::string tenjinApiKeyAndroid;
    std::string tenjinApiKeyIos;
    bool requestATT = false;
    bool sendSKAD = false;
    bool isSubscribeAppLovinImpressions = true;
    bool isAppmetricaImportAttributionInfo = true;

    bool isFacebookSdkActive = true;
    int fbAppIdCounter = 0;
    std::vector<std::string> facebookAppIds;
    std::vector<std::string> facebookAppLabels;
    std::vector<std::string> clientTokens;

    bool isFirebaseActive = true;

    // Every field in declaration order: visitor(const char* name, auto& field).
    template <class Visitor>
    void ForEachField(Visitor&& visit);

    // Reads the fields `json` names. Each field that cannot be used keeps its default and adds one
    // line naming it to `problems`; so does a name that is no field (a typo would otherwise
    // silently keep a default).
    static MorvaskSettings FromJson(const engine::Json& json, std::vector<std::string>& problems);

    // The engine's asset: null when the file is missing, is not JSON or is not a JSON object.
    // Parsed once per engine; its problems are logged as errors at that first load.
    static std::shared_ptr<const MorvaskSettings> Load(engine::Engine& engine);

    // Every key and SDK key the file holds, for masking.
    std::vector<std::string> Secrets() const;
};

template <class Visitor>
void MorvaskSettings::ForEachField(Visitor&& visit) {
    visit("privacyPolicy", privacyPolicy);
    visit("isAdsServiceLogging", isAdsServiceLogging);
    visit("firstSessionInterstitialPlayCooldown", firstSessionInterstitialPlayCooldown);
    visit("interstitialPlayCooldown", interstitialPlayCooldown);
    visit("isDropIntTimerAfterRewarded", isDropIntTimerAfterRewarded);
    visit("isAppOpenAdsActive", isAppOpenAdsActive);
    visit("appOpenAdsCooldown", appOpenAdsCooldown);
    visit("isAddVersionToPlacement", isAddVersionToPlacement);
    visit("isShowBannerOnStartAutomatically", isShowBannerOnStartAutomatically);
    visit("isAppLovinActive", isAppLovinActive);
    visit("useAgeRestrictionKeys", useAgeRestrictionKeys);
    visit("applovinInterstitialAdUnitIdAndroid", applovinInterstitialAdUnitIdAndroid);
    visit("applovinInterstitialAdUnitIdAndroidAgeRestriction",
          applovinInterstitialAdUnitIdAndroidAgeRestriction);
    visit("applovinInterstitialAdUnitIdIOS", applovinInterstitialAdUnitIdIOS);
    visit("applovinInterstitialAdUnitIdIOSAgeRestriction",
          applovinInterstitialAdUnitIdIOSAgeRestriction);
    visit("applovinRewardedAdUnitIdAndroid", applovinRewardedAdUnitIdAndroid);
    visit("applovinRewardedAdUnitIdAndroidAgeRestriction",
          applovinRewardedAdUnitIdAndroidAgeRestriction);
    visit("applovinRewardedAdUnitIdIOS", applovinRewardedAdUnitIdIOS);
    visit("applovinRewardedAdUnitIdIOSAgeRestriction", applovinRewardedAdUnitIdIOSAgeRestriction);
    visit("applovinBannerAdUnitIdAndroid", applovinBannerAdUnitIdAndroid);
    visit("applovinBannerAdUnitIdAndroidAgeRestriction",
          applovinBannerAdUnitIdAndroidAgeRestriction);
    visit("applovinBannerAdUnitIdIOS", applovinBannerAdUnitIdIOS);
    visit("applovinBannerAdUnitIdIOSAgeRestriction", applovinBannerAdUnitIdIOSAgeRestriction);
    visit("applovinAppOpenAdUnitIdAndroid", applovinAppOpenAdUnitIdAndroid);
    visit("applovinAppOpenAdUnitIdAndroidAgeRestriction",
          applovinAppOpenAdUnitIdAndroidAgeRestriction);
    visit("applovinAppOpenAdUnitIdIOS", applovinAppOpenAdUnitIdIOS);
    visit("applovinAppOpenAdUnitIdIOSAgeRestriction", applovinAppOpenAdUnitIdIOSAgeRestriction);
    visit("applovinSdkKey", applovinSdkKey);
    visit("isApplovinOpenAdsActive", isApplovinOpenAdsActive);
    visit("adTypeStartLoadOrder", adTypeStartLoadOrder);
    visit("bannerBackgroundColor", bannerBackgroundColor);
    visit("isDisableBannerAutoRefresh", isDisableBannerAutoRefresh);
    visit("isBannerAdaptive", isBannerAdaptive);
    visit("applovinBannerPosition", applovinBannerPosition);
    visit("bannerWidth", bannerWidth);
    visit("isAnalyticsServiceLogging", isAnalyticsServiceLogging);
    visit("isAppMetricaActive", isAppMetricaActive);
    visit("appMetricaApiKey", appMetricaApiKey);
    visit("exceptionReporting", exceptionReporting);
    visit("sessionTimeoutSec", sessionTimeoutSec);
    visit("locationTracking", locationTracking);
    visit("logs", logs);
    visit("handleFirstActivationAsUpdate", handleFirstActivationAsUpdate);
    visit("statisticSending", statisticSending);
    visit("isTenjinActive", isTenjinActive);
    visit("storeType", storeType);
    visit("tenjinApiKeyAndroid", tenjinApiKeyAndroid);
    visit("tenjinApiKeyIos", tenjinApiKeyIos);
    visit("requestATT", requestATT);
    visit("sendSKAD", sendSKAD);
    visit("isSubscribeAppLovinImpressions", isSubscribeAppLovinImpressions);
    visit("isAppmetricaImportAttributionInfo", isAppmetricaImportAttributionInfo);
    visit("isFacebookSdkActive", isFacebookSdkActive);
    visit("fbAppIdCounter", fbAppIdCounter);
    visit("facebookAppIds", facebookAppIds);
    visit("facebookAppLabels", facebookAppLabels);
    visit("clientTokens", clientTokens);
    visit("isFirebaseActive", isFirebaseActive);
}

}  // namespace morvask

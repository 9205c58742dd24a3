#pragma once

#include "KitTestSupport.hpp"
#include "engine/Picture.hpp"
#include "engine/ui/Ui.hpp"
#include "kit/ads/AdsService.hpp"
#include "kit/ads/AppLovinAdsProvider.hpp"
#include "kit/ads/FakeAdWindow.hpp"
#include "kit/ads/KitAds.hpp"
#include "kit/ads/MorvaskAdsProvider.hpp"

namespace kittest {

using morvask::AdsService;
using morvask::AdType;
using morvask::AppLovinAdsProvider;

// The shipped ads service object over a private copy of its content. Settings start from the
// shipped file with both cooldowns at 0, so a test names the cooldown it is about.
class AdsTest : public KitTest {
  protected:
    AdsTest() {
        fs::copy_file(fs::path(RR_TEST_CONTENT_DIR) / "Morvask" / "MorvaskAds.json",
                      root / "content" / "Morvask" / "MorvaskAds.json");
        fs::copy(fs::path(RR_TEST_CONTENT_DIR) / "Morvask" / "FakeAd",
                 root / "content" / "Morvask" / "FakeAd", fs::copy_options::recursive);
        settings["firstSessionInterstitialPlayCooldown"] = 0;
        settings["interstitialPlayCooldown"] = 0;
        settings["isAppOpenAdsActive"] = false;
    }

    void Start() {
        KitTest::Start();
        engine::RegisterUiComponents(game->registry);
        morvask::RegisterKitAdsComponents(game->registry);
    }

    // The service object, awake and initialised; the SDK comes up during the next frames.
    morvask::AdsService& MakeAds() {
        engine::GameObject& g = engine::Prefab::Instantiate(*game, "Morvask/MorvaskAds");
        return *g.GetComponent<morvask::AdsService>();
    }
    // Starts, makes the service and lets the SDK initialise and load.
    morvask::AdsService& Ready(double seconds = 3) {
        Start();
        morvask::AdsService& ads = MakeAds();
        Run(seconds);
        return ads;
    }
    morvask::AppLovinAdsProvider& AppLovin(morvask::AdsService& ads) {
        morvask::AdsProvider* p = nullptr;
        ads.TryGetProvider(morvask::AdsProviderType::AppLovin, p);
        return *dynamic_cast<morvask::AppLovinAdsProvider*>(p);
    }
    morvask::MorvaskAdsProvider& SelfPromo(morvask::AdsService& ads) {
        morvask::AdsProvider* p = nullptr;
        ads.TryGetProvider(morvask::AdsProviderType::Morvask, p);
        return *dynamic_cast<morvask::MorvaskAdsProvider*>(p);
    }
    void SetSdk(std::string_view setting, std::string_view value) {
        std::string error;
        ASSERT_TRUE(Sdks().Set("ads", setting, value, error)) << error;
    }
    // Times (scheduler seconds) of the mediation SDK's `op` calls.
    std::vector<double> OpTimes(std::string_view op) {
        std::vector<double> out;
        for (const Json& line : Traffic())
            if (line["sdk"] == "ads" && line["op"] == op) out.push_back(line["time"].get<double>());
        return out;
    }
    int CountOps(std::string_view op) { return int(Calls("ads", op).size()); }

    static std::string SolidPng(int width, int height) {
        engine::Picture p;
        p.width = width;
        p.height = height;
        p.rgb.assign(size_t(width) * size_t(height) * 3, 200);
        return engine::EncodePicture(p);
    }
};

}  // namespace kittest

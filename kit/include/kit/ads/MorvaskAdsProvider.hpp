#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Handle.hpp"
#include "engine/ui/AspectRatioFitter.hpp"
#include "kit/ads/AdsProvider.hpp"
#include "kit/ads/SelfAdImageSettings.hpp"

namespace morvask {

class FakeAdWindow;

// Self-promotion: a full-screen picture of another of the studio's games, served for
// interstitial and app-open slots while the device is offline. While the picture is up, game
// time and audio are frozen; closing it restores exactly what showing it changed.
//
// Downloaded pictures are cached in the data folder under "Data/" with fixed names chosen by
// orientation only; a download address never takes part in the path. Bytes that do not decode
// as a picture are neither cached nor shown.
class MorvaskAdsProvider : public AdsProvider {
  public:
    RR_COMPONENT(MorvaskAdsProvider)

    static constexpr const char* kCacheFolder = "Data";
    static constexpr const char* kHorizontalCacheFile = "horizontalImage.png";
    static constexpr const char* kVerticalCacheFile = "verticalImage.png";

    AdsProviderType ProviderType() const override { return AdsProviderType::Morvask; }
    void Initialize(IAdsService& adsService) override;
    bool IsAdsReady(AdType adType) override;
    // Rewarded ads and banners are not served, and nothing is loaded.
    void ShowInterstitial(std::function<void()> callback, const std::string& placement) override;
    void ShowAppOpen(std::function<void()> callback, const std::string& placement) override;
    bool TryShowAd(AdType adType, std::function<void(bool)> callback,
                   const std::string& placement) override;
    bool TryHideAd(AdType adType, std::function<void(bool)> callback) override;

    // Loads the cached picture of the current orientation unless `updateImage`, else downloads
    // it through the engine's fetcher. Nothing in the kit calls it unless downloadImageFromWWW.
    void InitializeWwwImage(bool updateImage);
    // The cache file of an orientation: always one of the two fixed names.
    std::filesystem::path CacheFile(Orientation orientation) const;

    bool IsShowing() const { return showing; }
    Orientation GetOrientation() const { return orientation; }
    const std::optional<AdSprite>& WwwImage() const { return adWwwImage; }
    const SelfAdImageSettings* CurrentAd() const;

    void Serialize(engine::Archive& a) override;

    // Scene data.
    bool downloadImageFromWWW = false;
    std::string verticalImageURL;
    std::string horizontalImageURL;
    engine::Handle<FakeAdWindow> _fakeAdWindow;
    engine::Handle<engine::AspectRatioFitter> _aspectRatioFitter;
    std::vector<SelfAdImageSettings> ads;
    bool updateImage = true;

  private:
    // Shows the next entry of the rotation; false when none can be shown.
    bool ShowOwnAd();
    void StopOwnAd();
    void Complete(bool shown);
    void OnDownloaded(const std::string& bytes, Orientation forOrientation);

    int currentAd = -1;
    std::function<void(bool)> onInterstitialAdsShownCallback;
    Orientation orientation = Orientation::vertical;
    bool imageReady = false;
    // What showing the picture changed, to restore exactly that.
    bool showing = false;
    bool audoListenerPause = false;
    float volume = 1;
    float timeScale = 1;
    std::string imageURL;
    std::optional<AdSprite> adWwwImage;
    int showCounter = 0;
    bool isBannerShownEarly = false;
};

}  // namespace morvask

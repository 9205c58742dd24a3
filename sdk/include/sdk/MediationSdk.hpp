#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sdk/SdkStandIn.hpp"

namespace sdk {

enum class AdKind { Interstitial = 0, Rewarded = 1, AppOpen = 2, Banner = 3 };
// "interstitial", "rewarded", "app_open", "banner".
std::string_view AdKindName(AdKind kind);

enum class ErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    NoNetwork = -1009,
    SdkNotInitialized = -5601,
    InvalidAdUnit = -5602,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    AdDisplayFailed = -4205,
};
// The enumerator's name, e.g. "NoFill".
std::string_view ErrorCodeName(ErrorCode code);

struct ErrorInfo {
    ErrorCode code = ErrorCode::Unspecified;
    std::string message;
    std::string mediatedNetworkErrorMessage;
};

// Impression data of one ad.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName;
    std::string networkPlacement;
    std::string placement;  // empty when shown without one
    double revenue = 0;     // US dollars
    std::string revenuePrecision;
};

// Anchors 0 to 8 in the settings asset's order.
enum class BannerPosition {
    TopLeft = 0,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

struct BannerColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// Events of one ad kind; any member may be empty. Always delivered through the scheduler.
struct AdListener {
    std::function<void(const std::string& adUnitId, const AdInfo&)> onLoaded;
    std::function<void(const std::string& adUnitId, const ErrorInfo&)> onLoadFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onDisplayed;
    std::function<void(const std::string& adUnitId, const ErrorInfo&, const AdInfo&)>
        onDisplayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onHidden;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onRevenuePaid;
    // Rewarded ads only, before their hidden event, and only when the ad ran its full length.
    std::function<void(const std::string& adUnitId, const AdInfo&)> onRewardReceived;
};

// The full-screen ad on screen, for whoever draws it.
struct ShowingAd {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    std::string placement;
    std::string networkName;
    double length = 0;     // seconds
    double remaining = 0;  // seconds until it closes by itself; 0 once its length has run
};

struct BannerView {
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    int width = 0;  // 0: adaptive, the full screen width
    BannerColor background;
    std::string placement;
};

// Stand-in for the ad mediation SDK. Ads load with the fill rate and latency of their kind; a
// shown full-screen ad stays on screen for its length of scheduler time, or until
// CloseShowingAd(). State is kept per ad kind and unit id, so two kinds may share an id.
class MediationSdk : public SdkStandIn {
  public:
    explicit MediationSdk(SdkEnvironment& env);

    // The key is never recorded.
    void SetSdkKey(std::string_view key);
    void SetOnSdkInitialized(std::function<void()> callback);
    // Completes after "init_delay"; never without a key.
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    void SetHasUserConsent(bool consent);
    void SetDoNotSell(bool doNotSell);
    void SetIsAgeRestrictedUser(bool ageRestricted);

    // Replaces the kind's listener.
    void SetListener(AdKind kind, AdListener listener);

    void LoadInterstitial(std::string_view adUnitId);
    bool IsInterstitialReady(std::string_view adUnitId) const;
    void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {});
    void LoadRewardedAd(std::string_view adUnitId);
    bool IsRewardedAdReady(std::string_view adUnitId) const;
    void ShowRewardedAd(std::string_view adUnitId, std::string_view placement = {});
    void LoadAppOpenAd(std::string_view adUnitId);
    bool IsAppOpenAdReady(std::string_view adUnitId) const;
    void ShowAppOpenAd(std::string_view adUnitId, std::string_view placement = {});

    // Creating a banner starts its first load.
    void CreateBanner(std::string_view adUnitId, BannerPosition position);
    void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key,
                                 std::string_view value);
    void SetBannerWidth(std::string_view adUnitId, int width);
    void SetBannerBackgroundColor(std::string_view adUnitId, BannerColor color);
    void StopBannerAutoRefresh(std::string_view adUnitId);
    void LoadBanner(std::string_view adUnitId);
    void SetBannerPlacement(std::string_view adUnitId, std::string_view placement);
    // Each loaded banner that becomes visible is an impression (revenue paid); a shown banner
    // that has not loaded yet appears when it loads.
    void ShowBanner(std::string_view adUnitId);
    void HideBanner(std::string_view adUnitId);

    std::optional<ShowingAd> CurrentAd() const;
    // The ad's close button. False when no full-screen ad is on screen.
    bool CloseShowingAd();
    // The first shown, loaded banner, if any.
    std::optional<BannerView> VisibleBanner() const;

    // Impressions of every kind, for an SDK that links to this one's impression data. Observers
    // run inside the impression's scheduled callback, after the revenue-paid listener.
    using ImpressionObserver = std::function<void(AdKind kind, const AdInfo& info)>;
    int AddImpressionObserver(ImpressionObserver observer);
    void RemoveImpressionObserver(int id);

  private:
    static constexpr int kKinds = 4;
    static constexpr int kFullscreenKinds = 3;

    struct Unit {
        bool loading = false;
        bool loaded = false;
        // Banners only.
        bool created = false;
        bool shown = false;
        bool autoRefresh = true;
        BannerPosition position = BannerPosition::BottomCenter;
        int width = 0;
        BannerColor background;
        std::string placement;
        std::map<std::string, std::string> extras;
        std::uint64_t refreshSerial = 0;
    };
    struct Showing {
        AdKind kind;
        std::string adUnitId;
        AdInfo info;
        double startedAt = 0;
        double length = 0;
        std::uint64_t serial = 0;
    };
    using UnitKey = std::pair<AdKind, std::string>;

    void Load(AdKind kind, std::string_view adUnitId, std::string_view operation);
    void FinishLoad(AdKind kind, const std::string& adUnitId);
    bool IsReady(AdKind kind, std::string_view adUnitId) const;
    void Show(AdKind kind, std::string_view adUnitId, std::string_view placement,
              std::string_view operation);
    void Finish(std::uint64_t serial);
    void DeliverEnd(const Showing& ad, bool ranItsLength);
    Unit* FindBanner(std::string_view adUnitId, std::string_view operation, nlohmann::json args);
    void BannerImpression(const std::string& adUnitId);
    void ArmBannerRefresh(const std::string& adUnitId);
    AdInfo MakeInfo(AdKind kind, const std::string& adUnitId, std::string_view placement) const;

    void DeliverLoaded(AdKind kind, const std::string& adUnitId, const AdInfo& info);
    void DeliverLoadFailed(AdKind kind, const std::string& adUnitId, ErrorInfo error);
    void DeliverDisplayFailed(AdKind kind, const std::string& adUnitId, ErrorInfo error,
                              const AdInfo& info);
    void DeliverImpression(AdKind kind, const std::string& adUnitId, const AdInfo& info);

    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::function<void()> onInitialized_;
    std::array<AdListener, kKinds> listeners_;
    std::map<UnitKey, Unit> units_;
    std::optional<Showing> showing_;
    std::uint64_t showSerial_ = 0;
    std::map<int, ImpressionObserver> observers_;
    int nextObserver_ = 1;

    // Settings.
    std::array<double, kKinds> fill_{1, 1, 1, 1};
    std::array<double, kKinds> latency_{0.5, 0.5, 0.5, 0.5};
    std::array<double, kKinds> revenue_{0.012, 0.025, 0.008, 0.0004};
    std::array<double, kFullscreenKinds> showFailure_{0, 0, 0};
    std::array<double, kFullscreenKinds> length_{5, 15, 5};
    bool reachable_ = true;
    double initDelay_ = 0.5;
    double bannerRefresh_ = 30;
    std::string precision_ = "exact";
    std::string network_ = "StandInNetwork";
};

}  // namespace sdk

/*
 * Serves a list of self-promotion pictures as interstitial and app-open ads. A show runs from
 * TryShowAd, which keeps the callback, to ShowOwnAd, which picks an entry, saves and stops sound
 * and game time, and opens the window; StopOwnAd restores them and answers the callback. The
 * showing flag spans the time between, and the saved values count only while it is set. Initialize
 * has to come first, as showing and hiding are refused before it. A downloaded or cached picture
 * replaces the entries' own sprites but not their addresses.
 */
#include "kit/ads/MorvaskAdsProvider.hpp"

#include <fstream>
#include <memory>

#include "CallOnce.hpp"
#include "Guarded.hpp"
#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/Fetcher.hpp"
#include "engine/audio/AudioModule.hpp"
#include "kit/ads/FakeAdWindow.hpp"
#include "kit/ads/IAdsService.hpp"

namespace morvask {

namespace {

constexpr const char* kLogPrefix = "[MorvaskMaster Ads] ";

bool IsFullscreenKind(AdType type) {
    return type == AdType::Interstitial || type == AdType::AppOpen;
}

// Once, whichever path gets there first; an interstitial or app-open caller hears no answer.
std::function<void(bool)> CompletionOf(std::function<void()> callback) {
    return CallOnce<bool>([callback = std::move(callback)](bool) {
        if (callback) callback();
    });
}

}  // namespace

void MorvaskAdsProvider::Initialize(IAdsService& service) {
    AdsProvider::Initialize(service);
    isEnabled = true;
    if (FakeAdWindow* window = _fakeAdWindow.Get()) {
        // The window needs this handle so that its close button comes back through TryHideAd
        // instead of just hiding the object.
        window->_mkAdProvider = engine::Handle<MorvaskAdsProvider>(this);
        window->Hide();
    }
    const auto& app = engine().application;
    // A screen height of zero gives 1, and a ratio of exactly 1 counts as vertical.
    const float aspect = app.screenHeight > 0 ? app.screenWidth / app.screenHeight : 1.0f;
    orientation = aspect > 1 ? Orientation::horizontal : Orientation::vertical;
    if (engine::AspectRatioFitter* fitter = _aspectRatioFitter.Get()) fitter->aspectRatio = aspect;
    // Set before the download starts, because the entries' own sprites can be shown without it.
    imageReady = true;
    isInitialized = true;
    // Comes after orientation is set, since that chooses the cache file.
    if (downloadImageFromWWW) InitializeWwwImage(updateImage);
}

// Ready only without an internet connection. TryShowAd does not repeat that test, so a direct show
// call works online as well.
bool MorvaskAdsProvider::IsAdsReady(AdType adType) {
    return isInitialized && !engine().application.internetReachable && IsFullscreenKind(adType) &&
           !ads.empty() && !showing;
}

void MorvaskAdsProvider::ShowInterstitial(std::function<void()> callback,
                                          const std::string& placement) {
    auto completion = CompletionOf(std::move(callback));
    // A false result may come with or without the callback having been run; answering here covers
    // both, and the once-wrapper drops the second call.
    if (!TryShowAd(AdType::Interstitial, completion, placement)) completion(false);
}

void MorvaskAdsProvider::ShowAppOpen(std::function<void()> callback, const std::string& placement) {
    auto completion = CompletionOf(std::move(callback));
    if (!TryShowAd(AdType::AppOpen, completion, placement)) completion(false);
}

// True means the callback was taken over, not that a picture is up: with an empty list ShowOwnAd
// gives false, the callback hears false, and this still returns true.
bool MorvaskAdsProvider::TryShowAd(AdType adType, std::function<void(bool)> callback,
                                   const std::string&) {
    if (!isInitialized) return false;
    if (!imageReady) {
        if (callback) callback(false);
        return false;
    }
    // A second show during the first would replace its callback and save the stopped state as the
    // one to restore, leaving the time scale at 0.
    if (!IsFullscreenKind(adType) || showing) return false;
    // Kept before the picture goes up: it may be closed before ShowOwnAd returns.
    onInterstitialAdsShownCallback = std::move(callback);
    const bool threw = GuardedThrew(
        [&] {
            if (!ShowOwnAd()) Complete(false);
        },
        [](const char* reason) {
            return std::string(kLogPrefix) +
                   "Self-promotion picture failed: " + (reason ? reason : "unknown error");
        });
    // With showing set, sound and time may already be stopped, so StopOwnAd has to restore them.
    // An earlier throw has changed neither, and the kept callback is dropped so that a later show
    // cannot run it.
    if (threw) {
        if (showing) StopOwnAd();
        onInterstitialAdsShownCallback = nullptr;
    }
    return !threw;
}

// Banners are not served here, so a banner hide is not ours to accept: stopping the picture
// for it would end the picture that just asked for the banner to go.
bool MorvaskAdsProvider::TryHideAd(AdType adType, std::function<void(bool)> callback) {
    if (!isInitialized || adType == AdType::InterstitialBanner || adType == AdType::RewardedBanner)
        return false;
    // With no picture up, StopOwnAd returns at once and the answer is still true, which lets the
    // window hide itself. The callback here belongs to the hide request; the show's own callback
    // is answered inside StopOwnAd.
    StopOwnAd();
    if (callback) callback(true);
    return true;
}

// Null when currentAd is outside the list. The pointer leads into ads, so do not keep it across a
// change to that list.
const SelfAdImageSettings* MorvaskAdsProvider::CurrentAd() const {
    return currentAd >= 0 && currentAd < int(ads.size()) ? &ads[size_t(currentAd)] : nullptr;
}

bool MorvaskAdsProvider::ShowOwnAd() {
    FakeAdWindow* window = _fakeAdWindow.Get();
    if (ads.empty() || !window) return false;
    const int count = int(ads.size());
    std::optional<AdSprite> sprite;
    int picked = -1;
    // Tries each entry at most once, starting at showCounter. With 3 entries and a counter of 2,
    // entry 2 is tried first; if it has no address, entry 0 is taken and the next show starts at
    // 1.
    for (int turn = 0; turn < count && !sprite; ++turn) {
        const int index = showCounter >= 0 && showCounter < count ? showCounter : 0;
        showCounter = (index + 1) % count;
        const SelfAdImageSettings& entry = ads[size_t(index)];
        if (entry.GetGameURL().empty()) continue;
        // The downloaded picture stands in for whichever entry has its turn, so the rotation then
        // changes just the address that a press opens.
        sprite = downloadImageFromWWW && adWwwImage ? adWwwImage
                                                    : entry.GetSprite(engine(), orientation);
        if (sprite) picked = index;
    }
    // Nothing has been stopped yet, so there is nothing to restore on this way out.
    if (!sprite) return false;
    currentAd = picked;

    engine::AudioListener& listener = engine().Module<engine::AudioModule>().listener;
    // Read before the changes below, because StopOwnAd puts back exactly these values.
    volume = listener.volume;
    audoListenerPause = listener.pause;
    timeScale = engine().time.timeScale;
    IAdsService* service = AdsService();
    isBannerShownEarly = service && service->IsBannerShown();

    // Set ahead of the first change, so a throw from here on makes TryShowAd undo it.
    showing = true;
    listener.volume = 0;
    listener.pause = true;
    engine().time.timeScale = 0;
    if (isBannerShownEarly) service->HideBanner();
    window->ShowFakeAd(*sprite, ads[size_t(picked)].GetGameURL());
    return true;
}

void MorvaskAdsProvider::StopOwnAd() {
    if (!showing) return;
    // Cleared first, so a call that comes back here during the steps below returns at once.
    showing = false;
    engine::AudioListener& listener = engine().Module<engine::AudioModule>().listener;
    listener.volume = volume;
    listener.pause = audoListenerPause;
    engine().time.timeScale = timeScale;
    if (FakeAdWindow* window = _fakeAdWindow.Get()) window->Hide();
    // Runs after sound, time and window are restored, so the callback finds the game as it was
    // before the show.
    Complete(true);
    if (isBannerShownEarly) {
        isBannerShownEarly = false;
        if (IAdsService* service = AdsService()) service->ShowBanner();
    }
}

void MorvaskAdsProvider::Complete(bool shown) {
    // The member is emptied before the call, so a nested Complete cannot run the same callback
    // twice.
    if (auto callback = std::exchange(onInterstitialAdsShownCallback, nullptr)) callback(shown);
}

// One file per orientation. An empty path means there is no data folder, and both users of it then
// go without the cache.
std::filesystem::path MorvaskAdsProvider::CacheFile(Orientation forOrientation) const {
    const auto& root = engine().application.persistentDataPath;
    if (root.empty()) return {};
    return engine::ConfinedPath(
        root, std::string(kCacheFolder) + "/" +
                  (forOrientation == Orientation::horizontal ? kHorizontalCacheFile
                                                             : kVerticalCacheFile));
}

void MorvaskAdsProvider::InitializeWwwImage(bool update) {
    const auto& app = engine().application;
    const bool wide = app.screenHeight > 0 && app.screenWidth / app.screenHeight > 1;
    imageURL = wide ? horizontalImageURL : verticalImageURL;
    // Copied for the request below, so the bytes are stored under the orientation they were asked
    // for.
    const Orientation forOrientation = orientation;
    const std::filesystem::path file = CacheFile(forOrientation);
    std::error_code ec;
    // With update set, the cached file is passed over and a fresh picture is requested.
    if (!update && !file.empty() && std::filesystem::is_regular_file(file, ec)) {
        std::string error;
        if (auto picture = engine::LoadPictureFile(file, &error)) {
            adWwwImage = AdSprite{std::string(kCacheFolder) + "/" + file.filename().string(),
                                  std::make_shared<const engine::Picture>(std::move(*picture))};
            imageReady = true;
            return;
        }
        // A damaged cache file is dropped and fetched again.
        engine::Debug::LogWarning(std::string(kLogPrefix) + "Cached picture " + file.string() +
                                  " does not decode (" + error + "); downloading it again.");
        std::filesystem::remove(file, ec);
    }
    if (imageURL.empty()) return;
    // The identifier is joined on directly, so the configured address must end where a value can
    // follow: "app=" and "a.b" become "app=a.b&market=android".
    imageURL += app.identifier + "&market=android";
    // A handle instead of this, as the provider may be gone when the answer arrives; Get then
    // gives null.
    const engine::Handle<MorvaskAdsProvider> self(this);
    engine::Engine* host = &engine();
    host->LazyInstance<engine::Web>().fetcher().Get(
        imageURL, [self, host, forOrientation](engine::FetchResponse response) {
            // Any thread: touch nothing, the handle included, before the main thread has it.
            host->mainThread.Post([self, forOrientation, response = std::move(response)] {
                MorvaskAdsProvider* provider = self.Get();
                if (!provider) return;
                // A failed download leaves adWwwImage as it was, so shows go on with what they
                // had.
                if (!response.ok) {
                    engine::Debug::LogWarning(
                        std::string(kLogPrefix) +
                        "Self-promotion picture download failed: " + response.error);
                    return;
                }
                provider->OnDownloaded(response.body, forOrientation);
            });
        });
}

void MorvaskAdsProvider::OnDownloaded(const std::string& bytes, Orientation forOrientation) {
    std::string error;
    // Decoding comes before writing, so bytes that are not a picture do not reach the cache.
    auto picture = engine::DecodePicture(bytes, &error);
    if (!picture) {
        engine::Debug::LogWarning(std::string(kLogPrefix) +
                                  "Downloaded self-promotion picture does not decode (" + error +
                                  "); it is neither cached nor shown.");
        return;
    }
    const std::filesystem::path file = CacheFile(forOrientation);
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        // Written beside it and renamed, so the cache name never holds half a picture.
        std::filesystem::path part = file;
        part += ".part";
        bool written = false;
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            written = bool(out);
        }
        // The stream closed with its block, so the rename works on a closed file.
        if (written) std::filesystem::rename(part, file, ec);
        if (!written || ec) {
            std::filesystem::remove(part, ec);
            engine::Debug::LogWarning(std::string(kLogPrefix) + "Could not cache " + file.string() +
                                      "; the picture is kept in memory only.");
        }
    }
    // Reached even when caching failed, and used from the next show on.
    adWwwImage = AdSprite{std::string(kCacheFolder) + "/" + file.filename().string(),
                          std::make_shared<const engine::Picture>(std::move(*picture))};
    imageReady = true;
}

void MorvaskAdsProvider::Serialize(engine::Archive& a) {
    a("downloadImageFromWWW", downloadImageFromWWW);
    a("verticalImageURL", verticalImageURL);
    a("horizontalImageURL", horizontalImageURL);
    a("_fakeAdWindow", _fakeAdWindow);
    a("_aspectRatioFitter", _aspectRatioFitter);
    a("ads", ads);
    a("updateImage", updateImage);
    // The fields below are run state that Initialize and the shows set, so loading stops before
    // them.
    if (a.Loading()) return;
    a("IsInitialized", isInitialized);
    a("imageReady", imageReady);
    a("showCounter", showCounter);
    a("showing", showing);
}

}  // namespace morvask

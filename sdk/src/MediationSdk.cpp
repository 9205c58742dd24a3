/*
 * Simulates an ad mediation SDK whose outcomes come from settings and the environment's random
 * numbers. Initialize must finish before loads and shows can succeed. A load ends in FinishLoad
 * after its latency and marks the unit loaded; Show spends that ad, occupies the single
 * full-screen slot and schedules the displayed and end events. Banners live in the same unit
 * table, but stay loaded and repeat their impressions through a refresh timer. Scheduled steps
 * cannot be cancelled, so they carry serial numbers and do nothing when theirs is outdated.
 */
#include "sdk/MediationSdk.hpp"

#include <algorithm>

namespace sdk {

namespace {

// An empty placement is recorded as null rather than as an empty text.
nlohmann::json PlacementJson(std::string_view placement) {
    return placement.empty() ? nlohmann::json() : nlohmann::json(placement);
}

nlohmann::json ErrorJson(const ErrorInfo& error) {
    return {{"code", ErrorCodeName(error.code)},
            {"code_value", int(error.code)},
            {"message", error.message}};
}

}  // namespace

// Besides the traffic, these names form the per-kind setting names and the network placement in
// MakeInfo, so changing one renames settings such as "fill_app_open".
std::string_view AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::AppOpen:
            return "app_open";
        case AdKind::Banner:
            return "banner";
    }
    return "unknown";
}

std::string_view ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::Unspecified:
            return "Unspecified";
        case ErrorCode::NoFill:
            return "NoFill";
        case ErrorCode::NoNetwork:
            return "NoNetwork";
        case ErrorCode::SdkNotInitialized:
            return "SdkNotInitialized";
        case ErrorCode::InvalidAdUnit:
            return "InvalidAdUnit";
        case ErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case ErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case ErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
    }
    return "Unspecified";
}

MediationSdk::MediationSdk(SdkEnvironment& env) : SdkStandIn(env, "ads") {
    // "fill" sets every kind, "fill_rewarded" one kind; reading "fill" gives null once the
    // kinds differ.
    // `unit` names the value in error texts; "a probability" also accepts true and false.
    auto perKind = [this](const std::string& base, double* values, int count, std::string_view unit,
                          double max) {
        // The wording itself is the switch: a group described by any other text does not take true
        // and false.
        const bool probability = unit == "a probability";
        // For "fill" set to "2" the full error reads: takes a probability from 0 to 1.0 (or
        // true/false), not '2'.
        const std::string expects = "takes " + std::string(unit) + " from 0 to " +
                                    nlohmann::json(max).dump() +
                                    (probability ? " (or true/false)" : "");
        auto parse = [probability, expects, max](std::string_view text, double& out,
                                                 std::string& error) {
            std::optional<double> v;
            if (probability) {
                if (const auto b = ParseBool(text)) v = *b ? 1.0 : 0.0;
            }
            if (!v) v = ParseNumber(text);
            if (!v || *v < 0.0 || *v > max) {
                error = expects + ", not '" + std::string(text) + "'";
                return false;
            }
            out = *v;
            return true;
        };
        AddSetting(
            base,
            [values, count, parse](std::string_view text, std::string& error) {
                // Parsed into a local first, so a refused text leaves every kind as it was.
                double v = 0;
                if (!parse(text, v, error)) return false;
                std::fill(values, values + count, v);
                return true;
            },
            [values, count]() -> nlohmann::json {
                if (std::all_of(values, values + count, [&](double v) { return v == values[0]; }))
                    return values[0];
                return nullptr;
            });
        for (int k = 0; k < count; ++k) {
            double* slot = values + k;
            AddSetting(
                base + "_" + std::string(AdKindName(AdKind(k))),
                [slot, parse](std::string_view text, std::string& error) {
                    return parse(text, *slot, error);
                },
                [slot] { return nlohmann::json(*slot); });
        }
    };
    perKind("fill", fill_.data(), kKinds, "a probability", 1.0);
    perKind("latency", latency_.data(), kKinds, "seconds", 3600.0);
    perKind("show_failure", showFailure_.data(), kFullscreenKinds, "a probability", 1.0);
    perKind("length", length_.data(), kFullscreenKinds, "seconds", 3600.0);
    perKind("revenue", revenue_.data(), kKinds, "US dollars", 1000.0);
    AddBool("reachable", reachable_);
    AddNumber("init_delay", initDelay_, 0, 3600);
    // 0 turns refreshing off, as ArmBannerRefresh starts a timer only for a positive interval.
    AddNumber("banner_refresh", bannerRefresh_, 0, 3600);
    AddChoice("precision", precision_,
              {"exact", "estimated", "publisher_defined", "undefined", ""});
    AddSetting(
        "network",
        [this](std::string_view text, std::string& error) {
            if (text.empty()) {
                error = "takes a network name, not an empty text";
                return false;
            }
            network_ = std::string(text);
            return true;
        },
        [this] { return nlohmann::json(network_); });
}

// The key is registered as a secret before the call is traced. It is kept only so that Initialize
// can tell whether one was set.
void MediationSdk::SetSdkKey(std::string_view key) {
    sdkKey_ = std::string(key);
    Env().AddSecret(key);
    Trace("SetSdkKey", {{"key_set", !key.empty()}});
}

// Looked up when initialization finishes, so a callback set during the delay is still called,
// while one set afterwards is not.
void MediationSdk::SetOnSdkInitialized(std::function<void()> callback) {
    onInitialized_ = std::move(callback);
    Trace("SetOnSdkInitialized", {{"set", bool(onInitialized_)}});
}

// A call without a key changes no state, so the app can set one and try again. The two flags keep
// a second call from starting a second delay.
void MediationSdk::Initialize() {
    nlohmann::json args = {{"key_set", !sdkKey_.empty()}};
    if (initialized_ || initializing_) {
        args["ignored"] = initialized_ ? "already initialized" : "already initializing";
        Trace("Initialize", std::move(args));
        return;
    }
    if (sdkKey_.empty()) {
        // Without a key the real thing never reports back either.
        args["ignored"] = "no sdk key";
        Trace("Initialize", std::move(args));
        return;
    }
    Trace("Initialize", std::move(args));
    initializing_ = true;
    After(initDelay_, [this] {
        initializing_ = false;
        initialized_ = true;
        Trace("OnSdkInitialized");
        // Both flags are settled before the callback, so it can load ads right away. Calling a
        // copy lets it replace itself through SetOnSdkInitialized while it runs.
        if (auto fn = onInitialized_) fn();
    });
}

// Consent and the two privacy flags below are recorded only; they do not affect how ads load or
// show.
void MediationSdk::SetHasUserConsent(bool consent) {
    Trace("SetHasUserConsent", {{"value", consent}});
}

void MediationSdk::SetDoNotSell(bool doNotSell) {
    Trace("SetDoNotSell", {{"value", doNotSell}});
}

void MediationSdk::SetIsAgeRestrictedUser(bool ageRestricted) {
    Trace("SetIsAgeRestrictedUser", {{"value", ageRestricted}});
}

// There is one listener per kind, and a new one replaces the old as a whole. Events look it up
// when they are delivered, so it also receives those of loads and shows already under way.
void MediationSdk::SetListener(AdKind kind, AdListener listener) {
    listeners_[int(kind)] = std::move(listener);
    Trace("SetListener", {{"kind", AdKindName(kind)}});
}

void MediationSdk::LoadInterstitial(std::string_view id) {
    Load(AdKind::Interstitial, id, "LoadInterstitial");
}
bool MediationSdk::IsInterstitialReady(std::string_view id) const {
    return IsReady(AdKind::Interstitial, id);
}
void MediationSdk::ShowInterstitial(std::string_view id, std::string_view placement) {
    Show(AdKind::Interstitial, id, placement, "ShowInterstitial");
}
void MediationSdk::LoadRewardedAd(std::string_view id) {
    Load(AdKind::Rewarded, id, "LoadRewardedAd");
}
bool MediationSdk::IsRewardedAdReady(std::string_view id) const {
    return IsReady(AdKind::Rewarded, id);
}
void MediationSdk::ShowRewardedAd(std::string_view id, std::string_view placement) {
    Show(AdKind::Rewarded, id, placement, "ShowRewardedAd");
}
void MediationSdk::LoadAppOpenAd(std::string_view id) {
    Load(AdKind::AppOpen, id, "LoadAppOpenAd");
}
bool MediationSdk::IsAppOpenAdReady(std::string_view id) const {
    return IsReady(AdKind::AppOpen, id);
}
void MediationSdk::ShowAppOpenAd(std::string_view id, std::string_view placement) {
    Show(AdKind::AppOpen, id, placement, "ShowAppOpenAd");
}

// The call is traced on every path before any result is scheduled, so the traffic shows the call
// ahead of its callback. An ad that is already loaded does not prevent another load.
void MediationSdk::Load(AdKind kind, std::string_view adUnitId, std::string_view operation) {
    const std::string id(adUnitId);
    nlohmann::json args = {{"ad_unit", id}};
    if (id.empty()) {
        Trace(operation, std::move(args));
        DeliverLoadFailed(kind, id, {ErrorCode::InvalidAdUnit, "Ad unit id is empty", ""});
        return;
    }
    if (!initialized_) {
        Trace(operation, std::move(args));
        DeliverLoadFailed(kind, id, {ErrorCode::SdkNotInitialized, "SDK is not initialized", ""});
        return;
    }
    Unit& unit = units_[{kind, id}];
    if (kind == AdKind::Banner && !unit.created) {
        // The lookup above has just inserted this unit, so it is taken out again. The reference
        // `unit` is dead from here on.
        units_.erase({kind, id});
        args["error"] = "no banner was created for this ad unit";
        Trace(operation, std::move(args));
        DeliverLoadFailed(kind, id, {ErrorCode::InvalidAdUnit, "Banner was not created", ""});
        return;
    }
    // The second call gets no result of its own; the listener hears once, from the load already
    // running.
    if (unit.loading) {
        args["ignored"] = "already loading";
        Trace(operation, std::move(args));
        return;
    }
    Trace(operation, std::move(args));
    unit.loading = true;
    // The latency is fixed now, but reachability and fill are decided when the load ends. A
    // setting changed in between still affects the outcome.
    After(latency_[int(kind)], [this, kind, id] { FinishLoad(kind, id); });
}

// Ends a load begun by Load or CreateBanner. A failure does not clear `loaded`, so an ad from an
// earlier load stays usable.
void MediationSdk::FinishLoad(AdKind kind, const std::string& adUnitId) {
    const auto it = units_.find({kind, adUnitId});
    if (it == units_.end()) return;
    Unit& unit = it->second;
    unit.loading = false;
    if (!reachable_) {
        DeliverLoadFailed(kind, adUnitId, {ErrorCode::NoNetwork, "No network connection", ""});
        return;
    }
    if (!Env().Chance(fill_[int(kind)])) {
        DeliverLoadFailed(kind, adUnitId,
                          {ErrorCode::NoFill, "No fill", "No ad available from any network"});
        return;
    }
    // Set before the listener is told, so a listener that shows the ad at once finds it ready.
    unit.loaded = true;
    DeliverLoaded(kind, adUnitId, MakeInfo(kind, adUnitId, unit.placement));
    // Covers a banner that was shown before its load finished, and one reloaded while on screen.
    // If it is not shown yet, ShowBanner takes care of the impression.
    if (kind == AdKind::Banner && unit.shown) BannerImpression(adUnitId);
}

// Turns false again as soon as Show spends the ad, until another load succeeds.
bool MediationSdk::IsReady(AdKind kind, std::string_view adUnitId) const {
    const auto it = units_.find({kind, std::string(adUnitId)});
    return initialized_ && it != units_.end() && it->second.loaded;
}

// The first three refusals leave a loaded ad untouched; only an attempt that gets past them uses
// it up. Every refusal reaches the listener in a later step, not inside this call.
void MediationSdk::Show(AdKind kind, std::string_view adUnitId, std::string_view placement,
                        std::string_view operation) {
    const std::string id(adUnitId);
    Trace(operation, {{"ad_unit", id}, {"placement", PlacementJson(placement)}});
    // Built once, so all events of this show carry the same revenue and network even if the
    // settings change while it runs.
    AdInfo info = MakeInfo(kind, id, placement);
    if (!initialized_) {
        DeliverDisplayFailed(kind, id, {ErrorCode::SdkNotInitialized, "SDK is not initialized", ""},
                             info);
        return;
    }
    if (showing_) {
        DeliverDisplayFailed(
            kind, id,
            {ErrorCode::FullscreenAdAlreadyShowing, "Another full-screen ad is showing", ""}, info);
        return;
    }
    const auto it = units_.find({kind, id});
    if (it == units_.end() || !it->second.loaded) {
        DeliverDisplayFailed(kind, id, {ErrorCode::FullscreenAdNotReady, "Ad is not ready", ""},
                             info);
        return;
    }
    it->second.loaded = false;  // an ad shows once, shown or failed
    if (Env().Chance(showFailure_[int(kind)])) {
        DeliverDisplayFailed(kind, id,
                             {ErrorCode::AdDisplayFailed, "Failed to display ad",
                              "Mediated network failed to present the ad"},
                             info);
        return;
    }
    // Ties the end timer to this one show. Say ad 1 of 30 seconds starts at 0 and is closed at 5,
    // and ad 2 starts at 10. The timer due at 30 carries ad 1's serial, finds ad 2's and does
    // nothing, so ad 2 runs on to 40.
    const std::uint64_t serial = ++showSerial_;
    const double length = length_[int(kind)];
    // The slot is taken immediately, before the displayed event, so a second show in the same
    // frame is refused.
    showing_ = Showing{kind, id, info, Env().Now(), length, serial};
    // Has to be scheduled before the end timer: with a length of 0 both are due together, and the
    // order of scheduling puts displayed ahead of hidden.
    After(0, [this, kind, id, info] {
        Trace("OnAdDisplayed", {{"kind", AdKindName(kind)}, {"ad_unit", id}});
        if (auto fn = listeners_[int(kind)].onDisplayed) fn(id, info);
        DeliverImpression(kind, id, info);
    });
    After(length, [this, serial] { Finish(serial); });
}

void MediationSdk::Finish(std::uint64_t serial) {
    if (!showing_ || showing_->serial != serial) return;  // closed by hand already
    const Showing ad = std::move(*showing_);
    // The slot is freed before the listener hears of the end, so it can show the next ad from
    // onHidden.
    showing_.reset();
    DeliverEnd(ad, true);
}

// The reward comes before the hidden event, and only for a rewarded ad that ran its length. `id`
// refers into `ad`, so callers pass a copy of their own that lasts through the listener calls.
void MediationSdk::DeliverEnd(const Showing& ad, bool ranItsLength) {
    const std::string& id = ad.adUnitId;
    if (ad.kind == AdKind::Rewarded && ranItsLength) {
        Trace("OnAdReceivedReward", {{"kind", AdKindName(ad.kind)}, {"ad_unit", id}});
        if (auto fn = listeners_[int(ad.kind)].onRewardReceived) fn(id, ad.info);
    }
    Trace("OnAdHidden", {{"kind", AdKindName(ad.kind)}, {"ad_unit", id}});
    if (auto fn = listeners_[int(ad.kind)].onHidden) fn(id, ad.info);
}

std::optional<ShowingAd> MediationSdk::CurrentAd() const {
    if (!showing_) return std::nullopt;
    const double elapsed = Env().Now() - showing_->startedAt;
    // The remaining time is clamped because the end timer may run a little late: 12 seconds into a
    // 30-second ad gives 18, and 30.2 seconds in gives 0 rather than a negative number.
    return ShowingAd{showing_->kind,           showing_->adUnitId,
                     showing_->info.placement, showing_->info.networkName,
                     showing_->length,         std::max(0.0, showing_->length - elapsed)};
}

// Closes the ad by hand and returns false when none is showing. Closing a 30-second rewarded ad
// after 15 seconds gives no reward, closing it at 30 or later does. The end timer still fires, but
// Finish finds the slot empty or taken by another serial.
bool MediationSdk::CloseShowingAd() {
    if (!showing_) return false;
    const double elapsed = Env().Now() - showing_->startedAt;
    const bool ranItsLength = elapsed >= showing_->length;
    Trace("CloseShowingAd", {{"kind", AdKindName(showing_->kind)},
                             {"ad_unit", showing_->adUnitId},
                             {"elapsed", elapsed},
                             {"completed", ranItsLength}});
    Showing ad = std::move(*showing_);
    showing_.reset();
    // Scheduled, so a close in the ad's first frame still comes after its displayed event.
    After(0, [this, ad = std::move(ad), ranItsLength] { DeliverEnd(ad, ranItsLength); });
    return true;
}

// Records a banner operation and finds its unit in one step. Null means that CreateBanner was not
// called for this id; the error then goes to the traffic only, not to the listener.
MediationSdk::Unit* MediationSdk::FindBanner(std::string_view adUnitId, std::string_view operation,
                                             nlohmann::json args) {
    args["ad_unit"] = adUnitId;
    const auto it = units_.find({AdKind::Banner, std::string(adUnitId)});
    if (it == units_.end() || !it->second.created) {
        args["error"] = "no banner was created for this ad unit";
        Trace(operation, std::move(args));
        return nullptr;
    }
    Trace(operation, std::move(args));
    return &it->second;
}

void MediationSdk::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    const std::string id(adUnitId);
    Trace("CreateBanner", {{"ad_unit", id}, {"position", int(position)}});
    if (id.empty()) {
        DeliverLoadFailed(AdKind::Banner, id,
                          {ErrorCode::InvalidAdUnit, "Ad unit id is empty", ""});
        return;
    }
    Unit& unit = units_[{AdKind::Banner, id}];
    // Marked before the initialization check, so a banner created too early still exists and
    // LoadBanner can fetch it once the SDK is ready.
    unit.created = true;
    unit.position = position;
    if (!initialized_) {
        DeliverLoadFailed(AdKind::Banner, id,
                          {ErrorCode::SdkNotInitialized, "SDK is not initialized", ""});
        return;
    }
    // Creating the same banner again updates its position without starting a second load.
    if (!unit.loading && !unit.loaded) {
        unit.loading = true;
        After(latency_[int(AdKind::Banner)], [this, id] { FinishLoad(AdKind::Banner, id); });
    }
}

void MediationSdk::SetBannerExtraParameter(std::string_view adUnitId, std::string_view key,
                                           std::string_view value) {
    if (Unit* unit =
            FindBanner(adUnitId, "SetBannerExtraParameter", {{"key", key}, {"value", value}})) {
        unit->extras[std::string(key)] = std::string(value);
    }
}

void MediationSdk::SetBannerWidth(std::string_view adUnitId, int width) {
    if (Unit* unit = FindBanner(adUnitId, "SetBannerWidth", {{"width", width}})) {
        // A negative width is stored as 0, while the traffic keeps the number that was passed.
        unit->width = std::max(0, width);
    }
}

void MediationSdk::SetBannerBackgroundColor(std::string_view adUnitId, BannerColor color) {
    if (Unit* unit = FindBanner(adUnitId, "SetBannerBackgroundColor",
                                {{"color", {color.r, color.g, color.b, color.a}}})) {
        unit->background = color;
    }
}

void MediationSdk::StopBannerAutoRefresh(std::string_view adUnitId) {
    if (Unit* unit = FindBanner(adUnitId, "StopBannerAutoRefresh", nlohmann::json::object())) {
        unit->autoRefresh = false;
        // Outdates the refresh timer already waiting, which would otherwise fire once more.
        ++unit->refreshSerial;
    }
}

void MediationSdk::LoadBanner(std::string_view adUnitId) {
    Load(AdKind::Banner, adUnitId, "LoadBanner");
}

void MediationSdk::SetBannerPlacement(std::string_view adUnitId, std::string_view placement) {
    if (Unit* unit =
            FindBanner(adUnitId, "SetBannerPlacement", {{"placement", PlacementJson(placement)}})) {
        // Used for impressions prepared from now on; one already scheduled keeps the old
        // placement.
        unit->placement = std::string(placement);
    }
}

void MediationSdk::ShowBanner(std::string_view adUnitId) {
    Unit* unit = FindBanner(adUnitId, "ShowBanner", nlohmann::json::object());
    // Showing a visible banner again must not add another impression. If nothing is loaded yet,
    // FinishLoad triggers it later.
    if (!unit || unit->shown) return;
    unit->shown = true;
    if (unit->loaded) BannerImpression(std::string(adUnitId));
}

void MediationSdk::HideBanner(std::string_view adUnitId) {
    if (Unit* unit = FindBanner(adUnitId, "HideBanner", nlohmann::json::object())) {
        unit->shown = false;
        // Checking `shown` alone would not be enough: after a hide and a show in the same frame
        // the flag is true again, and the old impression would run beside the new one. The ad
        // stays loaded, so showing the banner again needs no load.
        ++unit->refreshSerial;
    }
}

// Schedules the impression for the next step and remembers the current refresh serial, so that a
// hide in between cancels it. The refresh cycle starts only after the impression was delivered.
void MediationSdk::BannerImpression(const std::string& adUnitId) {
    const auto it = units_.find({AdKind::Banner, adUnitId});
    if (it == units_.end()) return;
    const AdInfo info = MakeInfo(AdKind::Banner, adUnitId, it->second.placement);
    const std::uint64_t serial = it->second.refreshSerial;
    After(0, [this, adUnitId, info, serial] {
        const auto unit = units_.find({AdKind::Banner, adUnitId});
        // Hidden again before it appeared: no impression.
        if (unit == units_.end() || !unit->second.shown || unit->second.refreshSerial != serial) {
            return;
        }
        DeliverImpression(AdKind::Banner, adUnitId, info);
        ArmBannerRefresh(adUnitId);
    });
}

void MediationSdk::ArmBannerRefresh(const std::string& adUnitId) {
    const auto it = units_.find({AdKind::Banner, adUnitId});
    if (it == units_.end() || !it->second.autoRefresh || !(bannerRefresh_ > 0)) return;
    // Raising the serial outdates any earlier timer, so only the newest one for a banner can act.
    // If the serial was 4, it becomes 5 and the new timer carries 5; one still waiting with 4
    // returns without effect.
    const std::uint64_t serial = ++it->second.refreshSerial;
    After(bannerRefresh_, [this, adUnitId, serial] {
        const auto unit = units_.find({AdKind::Banner, adUnitId});
        if (unit == units_.end() || unit->second.refreshSerial != serial || !unit->second.shown) {
            return;
        }
        // A refresh that finds no fill keeps the old banner on screen.
        if (!reachable_) {
            DeliverLoadFailed(AdKind::Banner, adUnitId,
                              {ErrorCode::NoNetwork, "No network connection", ""});
        } else if (!Env().Chance(fill_[int(AdKind::Banner)])) {
            DeliverLoadFailed(AdKind::Banner, adUnitId,
                              {ErrorCode::NoFill, "No fill", "No ad available from any network"});
        } else {
            const AdInfo info = MakeInfo(AdKind::Banner, adUnitId, unit->second.placement);
            DeliverLoaded(AdKind::Banner, adUnitId, info);
            DeliverImpression(AdKind::Banner, adUnitId, info);
        }
        // Armed after a failed refresh too, so the banner tries again one interval later. The
        // interval is read anew each time. A hidden banner ends the chain, and its next impression
        // starts another.
        ArmBannerRefresh(adUnitId);
    });
}

// When several banners qualify, the first in the order of units_ is returned.
std::optional<BannerView> MediationSdk::VisibleBanner() const {
    for (const auto& [key, unit] : units_) {
        if (key.first == AdKind::Banner && unit.created && unit.shown && unit.loaded) {
            return BannerView{key.second, unit.position, unit.width, unit.background,
                              unit.placement};
        }
    }
    return std::nullopt;
}

// Observers hear the impressions of all ad kinds. Ids come from a rising counter, so an old id
// does not remove a newer observer.
int MediationSdk::AddImpressionObserver(ImpressionObserver observer) {
    const int id = nextObserver_++;
    observers_[id] = std::move(observer);
    return id;
}

void MediationSdk::RemoveImpressionObserver(int id) {
    observers_.erase(id);
}

// Takes network, revenue and precision from the settings as they are at this moment. With the
// network "demo", a rewarded ad gets the network placement "demo_rewarded".
AdInfo MediationSdk::MakeInfo(AdKind kind, const std::string& adUnitId,
                              std::string_view placement) const {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.networkName = network_;
    info.networkPlacement = network_ + "_" + std::string(AdKindName(kind));
    info.placement = std::string(placement);
    info.revenue = revenue_[int(kind)];
    info.revenuePrecision = precision_;
    return info;
}

// Runs the listener directly, as its callers are already in a scheduled step of their own.
void MediationSdk::DeliverLoaded(AdKind kind, const std::string& adUnitId, const AdInfo& info) {
    Trace("OnAdLoaded",
          {{"kind", AdKindName(kind)}, {"ad_unit", adUnitId}, {"network", info.networkName}});
    if (auto fn = listeners_[int(kind)].onLoaded) fn(adUnitId, info);
}

// Deferred because Load and CreateBanner can fail inside the app's own call. A listener that
// answers a failure with another load therefore starts from a fresh step instead of recursing.
void MediationSdk::DeliverLoadFailed(AdKind kind, const std::string& adUnitId, ErrorInfo error) {
    After(0, [this, kind, adUnitId, error = std::move(error)] {
        nlohmann::json args = ErrorJson(error);
        args["kind"] = AdKindName(kind);
        args["ad_unit"] = adUnitId;
        Trace("OnAdLoadFailed", std::move(args));
        if (auto fn = listeners_[int(kind)].onLoadFailed) fn(adUnitId, error);
    });
}

// Deferred for the same reason as load failures. The info is captured by value, since the caller's
// copy is gone by the time this runs.
void MediationSdk::DeliverDisplayFailed(AdKind kind, const std::string& adUnitId, ErrorInfo error,
                                        const AdInfo& info) {
    After(0, [this, kind, adUnitId, error = std::move(error), info] {
        nlohmann::json args = ErrorJson(error);
        args["kind"] = AdKindName(kind);
        args["ad_unit"] = adUnitId;
        args["placement"] = PlacementJson(info.placement);
        Trace("OnAdDisplayFailed", std::move(args));
        if (auto fn = listeners_[int(kind)].onDisplayFailed) fn(adUnitId, error, info);
    });
}

// The kind's own listener is told before the observers, which follow for every kind.
void MediationSdk::DeliverImpression(AdKind kind, const std::string& adUnitId, const AdInfo& info) {
    Trace("OnAdRevenuePaid", {{"kind", AdKindName(kind)},
                              {"ad_unit", adUnitId},
                              {"placement", PlacementJson(info.placement)},
                              {"network", info.networkName},
                              {"network_placement", info.networkPlacement},
                              {"revenue", info.revenue},
                              {"precision", info.revenuePrecision}});
    if (auto fn = listeners_[int(kind)].onRevenuePaid) fn(adUnitId, info);
    // A copy: an observer may remove itself.
    const auto observers = observers_;
    for (const auto& [id, observer] : observers) {
        // Skips an observer that an earlier one removed during this round. One added meanwhile is
        // not in the copy and first hears the next impression.
        if (observers_.count(id)) observer(kind, info);
    }
}

}  // namespace sdk

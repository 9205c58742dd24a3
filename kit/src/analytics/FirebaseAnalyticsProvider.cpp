/*
 * Sends events and ad revenue to Firebase and holds events back until the SDK is ready. Waking up
 * or a postponed event calls Initialize, which has the SDK check its dependencies on a worker; the
 * result returns through the main-thread queue to OnDependencyCheck, which marks the provider
 * initialized and sends what has waited. The flag isInitProcess keeps a second check from starting
 * while one is under way. A send method returns true when it has handed the event to the SDK, and
 * false when the event was postponed or dropped.
 */
#include "kit/analytics/FirebaseAnalyticsProvider.hpp"

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/SdkHost.hpp"

namespace morvask {

namespace {

// Serves both live events and those taken from the queue, so a dictionary gives the same
// parameters whichever way it travels.
std::vector<sdk::FirebaseParameter> TextParameters(const AnalyticsDictionary& values) {
    std::vector<sdk::FirebaseParameter> out;
    out.reserve(values.size());
    for (const auto& [name, value] : values) out.push_back({name, AnalyticsValueText(value)});
    return out;
}

}  // namespace

sdk::FirebaseSdk& FirebaseAnalyticsProvider::Sdk() const {
    return SdkHost::Of(engine()).Sdks().Firebase();
}

void FirebaseAnalyticsProvider::InitializeOnAwake() {
    const auto settings = MorvaskSettings::Load(engine());
    // Has to be set before Initialize, which gives up at once on a disabled provider.
    isEnabled = settings && settings->isFirebaseActive;
    Initialize();
}

void FirebaseAnalyticsProvider::Initialize() {
    if (isInitProcess || isInitialized) return;
    isInitProcess = true;
    if (!isEnabled) {
        isInitProcess = false;
        isInitialized = false;
        return;
    }
    // Fetched here, on the calling thread, because the worker must not reach the engine through a
    // provider that may be gone by then.
    engine::MainThreadQueue* mainThread = &engine().mainThread;
    // Runs on the SDK's worker: it touches nothing but the thread-safe queue. The handle is
    // only copied there; whether its provider still lives is asked on the main thread.
    Sdk().CheckAndFixDependenciesAsync(
        [mainThread,
         self = engine::Handle<FirebaseAnalyticsProvider>(this)](sdk::DependencyStatus status) {
            mainThread->Post([self, status] {
                if (FirebaseAnalyticsProvider* provider = self.Get())
                    provider->OnDependencyCheck(status);
            });
        });
}

void FirebaseAnalyticsProvider::OnDependencyCheck(sdk::DependencyStatus status) {
    // After a failed check the waiting messages stay queued. Clearing isInitProcess lets the next
    // postponed event start a fresh check.
    if (status != sdk::DependencyStatus::Available) {
        engine::Debug::LogError("Could not resolve all Firebase dependencies: " +
                                std::string(sdk::DependencyStatusName(status)));
        isInitProcess = false;
        return;
    }
    instance = Sdk().DefaultInstance();
    Sdk().SetReportUncaughtExceptionsAsFatal(true);
    Sdk().SetAnalyticsCollectionEnabled(true);
    isInitialized = true;
    // The SDK is configured before this loop, so the late events go out under the same settings as
    // live ones. They are sent to it directly rather than through TrySendEvent.
    for (WaitingMessages& message : TakeWaitingMessages()) {
        if (!message.data)
            Sdk().LogEvent(message.eventMessage);
        else
            Sdk().LogEvent(message.eventMessage, TextParameters(*message.data));
    }
    isInitProcess = false;
}

// Returns false even when the message was stored, since nothing has been sent yet; send methods
// pass that answer on. Each call also tries Initialize again, which does nothing while a check is
// running.
bool FirebaseAnalyticsProvider::Postpone(WaitingMessages waiting) {
    // A disabled provider never becomes ready: nothing is kept for it.
    if (!isEnabled) return false;
    Initialize();
    // Copied because the message is moved away on the next line, while the warning still needs its
    // name.
    const std::string name = waiting.eventMessage;
    if (AddWaitingMessage(std::move(waiting)))
        engine::Debug::LogWarning("Firebase is not init yet. Event was " + name +
                                  " postponed pending completion of initialization");
    return false;
}

bool FirebaseAnalyticsProvider::TrySendEvent(const std::string& eventName) {
    if (!isInitialized) return Postpone({eventName, std::nullopt});
    Sdk().LogEvent(eventName);
    return true;
}

bool FirebaseAnalyticsProvider::TrySendEvent(const std::string& eventName,
                                             const std::string& value) {
    // The text becomes the key of a one-entry dictionary with a null value, so TextParameters
    // later turns it into the parameter's name.
    if (!isInitialized) {
        AnalyticsDictionary data;
        data[value] = nullptr;
        return Postpone({eventName, std::move(data)});
    }
    Sdk().LogEvent(eventName, value, "");
    return true;
}

bool FirebaseAnalyticsProvider::TrySendEvent(const std::string& eventName,
                                             const AnalyticsDictionary& values) {
    if (!isInitialized) return Postpone({eventName, values});
    Sdk().LogEvent(eventName, TextParameters(values));
    return true;
}

bool FirebaseAnalyticsProvider::TrySendEvent(const std::string& eventName,
                                             const AnalyticsParams& data) {
    if (!isInitialized) {
        // Kept as a map: a repeated name keeps its last value.
        AnalyticsDictionary waiting;
        for (const auto& [name, value] : data) waiting[name] = value;
        return Postpone({eventName, std::move(waiting)});
    }
    // The live path copies the list as it stands, keeping its order and any repeated names.
    std::vector<sdk::FirebaseParameter> parameters;
    parameters.reserve(data.size());
    for (const auto& [name, value] : data) parameters.push_back({name, AnalyticsValueText(value)});
    Sdk().LogEvent(eventName, parameters);
    return true;
}

bool FirebaseAnalyticsProvider::TrySendAdRevenue(const std::string& eventName,
                                                 const AdRevenueData& adRevenue) {
    // Ad revenue is not queued: a report that comes too early is dropped and merely prompts
    // another attempt to initialize.
    if (!isInitialized) {
        Initialize();
        return false;
    }
    Sdk().LogEvent(eventName, {{"ad_platform", adRevenue.AdNetwork},
                               {"ad_source", adRevenue.Placement},
                               {"ad_unit_name", adRevenue.AdUnitId},
                               {"ad_format", std::string(AdTypeEnumName(adRevenue.AdType))},
                               // Rounded once to single precision, then widened.
                               {"value", double(adRevenue.AdRevenue.ToFloat())},
                               {"currency", adRevenue.Currency}});
    return true;
}

bool FirebaseAnalyticsProvider::Unsupported() const {
    engine::Debug::LogWarning("Not realize for Firebase Analytics Provider. Maybe, in future...");
    return false;
}

}  // namespace morvask

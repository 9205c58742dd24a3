/*
 * Starts the Facebook SDK when the settings enable it and marks the provider initialized, at once
 * if the SDK already runs, otherwise from the completion of Init.
 */
#include "kit/analytics/FacebookAnalyticsProvider.hpp"

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/SdkHost.hpp"

namespace morvask {

void FacebookAnalyticsProvider::InitializeOnAwake() {
    isInitialized = false;
    const auto settings = MorvaskSettings::Load(engine());
    isEnabled = settings && settings->isFacebookSdkActive;
    if (!isEnabled) return;
    sdk::FacebookSdk& facebook = SdkHost::Of(engine()).Sdks().Facebook();
    // The SDK may already be up before this provider wakes; then only the activation is due and no
    // callback is needed.
    if (facebook.IsInitialized()) {
        facebook.ActivateApp();
        isInitialized = true;
        return;
    }
    // The completion comes back through the main-thread queue, maybe after this provider died.
    facebook.Init([self = engine::Handle<FacebookAnalyticsProvider>(this), &facebook] {
        // The handle yields null once the provider is gone. The SDK object is captured by
        // reference and so must outlive the pending callback.
        FacebookAnalyticsProvider* provider = self.Get();
        if (!provider) return;
        if (facebook.IsInitialized()) {
            facebook.ActivateApp();
            provider->isInitialized = true;
        } else {
            engine::Debug::LogError("Failed to Initialize the Facebook SDK");
        }
    });
}

bool FacebookAnalyticsProvider::Unsupported() const {
    engine::Debug::LogWarning("Not realize for facebook analytics");
    return false;
}

}  // namespace morvask

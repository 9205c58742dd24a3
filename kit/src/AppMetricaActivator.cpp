/*
 * Activates AppMetrica from the settings asset before the first scene. Register adds the hook, and
 * Activate copies the settings into the SDK's configuration, giving up when they are missing or
 * hold no key.
 */
#include "kit/AppMetricaActivator.hpp"

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/MorvaskSettings.hpp"
#include "kit/SdkHost.hpp"

namespace morvask {

void AppMetricaActivator::Register(engine::Engine& engine) {
    engine.AddBeforeFirstSceneHook([](engine::Engine& e) { Activate(e); });
}

void AppMetricaActivator::Activate(engine::Engine& engine) {
    engine::Engine::Scope scope(engine);
    const auto settings = MorvaskSettings::Load(engine);
    if (!settings) {
        engine::Debug::LogError(std::string(MorvaskSettings::kNotFoundError) +
                                " AppMetrica is not activated.");
        return;
    }
    if (settings->appMetricaApiKey.empty()) {
        // Without a key, an error is logged only if the settings ask for AppMetrica.
        if (settings->isAppMetricaActive)
            engine::Debug::LogError("appMetricaApiKey is empty in the settings; AppMetrica is off");
        return;
    }
    sdk::AppMetricaConfig config;
    config.apiKey = settings->appMetricaApiKey;
    config.crashReporting = settings->exceptionReporting;
    config.sessionTimeout = settings->sessionTimeoutSec;
    config.locationTracking = settings->locationTracking;
    config.logs = settings->logs;
    // Asked after the key check, so a launch that returned above leaves the first-launch mark
    // unspent.
    config.firstActivationAsUpdate = !IsFirstLaunch(engine);
    config.statisticsSending = settings->statisticSending;
    SdkHost::Of(engine).Sdks().AppMetrica().Activate(config);
}

bool AppMetricaActivator::IsFirstLaunch(engine::Engine& engine) {
    engine::PlayerPrefs& prefs = engine.prefs();
    // A missing entry reads as 1: the first call answers true and stores 0, later ones answer
    // false.
    const bool first = prefs.GetInt(kFirstLaunchKey, 1) == 1;
    if (first) prefs.SetInt(kFirstLaunchKey, 0);
    return first;
}

}  // namespace morvask

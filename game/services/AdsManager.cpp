/*
 * Routes ad requests to the kit's ads service and settles what happens when debug mode is on or no
 * service exists. The public show and request methods funnel into Interstitial or Rewarded, which
 * send an availability event first and then either answer at once or hand the service a callback.
 * Ticks from TimeModule feed one counter, which a granted interstitial check and a watched
 * rewarded ad set back to 0. Showing an interstitial does not test that counter, so a caller that
 * wants the cooldown respected asks CheckReadyInterstitial first.
 */
#include "services/AdsManager.hpp"

#include <memory>

#include "engine/Engine.hpp"
#include "foundation/Saves.hpp"
#include "kit/ads/AdsService.hpp"
#include "services/AnalyticsManager.hpp"
#include "services/TimeModule.hpp"

namespace game {

namespace {

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

std::string FloatText(float value) {
    return engine::Json(engine::ShortestDouble(value)).dump();
}

}  // namespace

AdsManager* AdsManager::Get() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->InstanceSlot<AdsManager>().Get() : nullptr;
}

// Only the instance that takes the slot is detached from its parent and kept across scene loads.
// Both ad kinds are requested this early so that one can be ready by the first show.
void AdsManager::Awake() {
    if (engine::TakeSlotIfEmpty(this)) {
        gameObject().SetParent(nullptr);
        engine().DontDestroyOnLoad(gameObject());
    }
    if (morvask::AdsService* service = morvask::AdsService::Instance()) {
        service->LoadAd(morvask::AdType::Rewarded);
        service->LoadAd(morvask::AdType::Interstitial);
    }
}

void AdsManager::Start() {
    if (TimeModule* ticker = TimeModule::Get())
        _tick = ticker->Ticked.Subscribe([this](int second) { Tick(second); });
    else
        engine::Debug::LogWarning(
            "AdsManager: no TimeModule, the interstitial cooldown stays at 0");
}

void AdsManager::SetIsDebug(bool value) {
    _isDebug = value;
    SetTestMode(value);
}

void AdsManager::SetTestMode(bool value) {
    if (morvask::AdsService* service = morvask::AdsService::Instance())
        service->SetIsTestModeActive(value);
}

// Adds 1 per call whatever second is passed, so the counter measures ticks since its last reset.
void AdsManager::Tick(int) {
    _interstitialLastTime += 1.0f;
}

// Outside debug mode a true answer uses up the cooldown: with a cooldown of 30 and a counter of
// 31, the first call returns true and sets 0, and a second call right after returns false. Ask
// once per intended show. An unready service returns before the counter is touched, so the time
// already waited is kept.
bool AdsManager::CheckReadyInterstitial() {
    if (_isDebug) return true;
    engine::Debug::Log("Check interstitial ad");
    morvask::AdsService* service = morvask::AdsService::Instance();
    if (!service || !service->IsAdReady(morvask::AdType::Interstitial)) {
        engine::Debug::Log("Check interstitial ad, false service ");
        return false;
    }
    engine::Debug::Log("Check interstitial ad, try service");
    const std::string counted = FloatText(_interstitialLastTime);
    if (_interstitialLastTime >= _interstitialCooldown) {
        engine::Debug::Log("Check interstitial ad, try coldown " + counted);
        _interstitialLastTime = 0;
        return true;
    }
    engine::Debug::Log("Check interstitial ad, false coldown " + counted);
    return false;
}

bool AdsManager::CheckReadyRewarded() {
    if (_isDebug) {
        engine::Debug::Log("CHECK READY REWARD AD, IS DEBUG");
        return true;
    }
    morvask::AdsService* service = morvask::AdsService::Instance();
    if (!service) {
        engine::Debug::Log("CHECK READY REWARD AD, RETURN IsAdReady - False");
        return false;
    }
    engine::Debug::Log(std::string("CHECK READY REWARD AD, RETURN IsAdReady - ") +
                       BoolText(service->IsAdReady(morvask::AdType::Rewarded)));
    return service->IsAdReady(morvask::AdType::Rewarded);
}

void AdsManager::SendAvailable(const char* kind) {
    if (AnalyticsManager* analytics = AnalyticsManager::Get())
        analytics->SendEvent("video_ads_available", kind);
}

void AdsManager::ShowInterstitial(SuccesCallback succes, FailedCallback) {
    Interstitial({}, std::move(succes));
}

void AdsManager::RequestInterstitial(const std::string& placement, std::function<void()> onDone) {
    Interstitial(placement, std::move(onDone));
}

// Debug mode and a missing service both run `succes` at once, so game flow that waits on it goes
// on without an ad.
void AdsManager::Interstitial(const std::string& placement, SuccesCallback succes) {
    SendAvailable("interstitial");
    if (_isDebug) {
        if (succes) succes();
        return;
    }
    morvask::AdsService* service = morvask::AdsService::Instance();
    if (!service) {
        if (succes) succes();
        return;
    }
    service->ShowInterstitial(
        [succes = std::move(succes)] {
            if (succes) succes();
        },
        placement);
}

void AdsManager::ShowRewarded(SuccesCallback succes, FailedCallback) {
    Rewarded({}, std::move(succes), {});
}

void AdsManager::RequestRewarded(const std::string& placement, std::function<void(bool)> onResult) {
    Rewarded(placement, {}, std::move(onResult));
}

// ShowRewarded fills only `succes` and RequestRewarded only `onResult`, hence the test before each
// call. A debug grant restarts the interstitial wait but does not raise the stored count.
void AdsManager::Rewarded(const std::string& placement, SuccesCallback succes,
                          std::function<void(bool)> onResult) {
    engine::Debug::Log(std::string("Ad Manager, Is Debug: ") + BoolText(_isDebug));
    SendAvailable("rewarded");
    if (_isDebug) {
        engine::Debug::Log("IS DEBUG AD");
        if (succes) succes();
        _interstitialLastTime = 0;
        if (onResult) onResult(true);
        return;
    }
    morvask::AdsService* service = morvask::AdsService::Instance();
    if (!service) {
        if (onResult) onResult(false);
        return;
    }
    engine::Debug::Log("AD READY SHOW");
    // The reward may arrive after this facade is gone (the game is shutting down).
    engine::Handle<AdsManager> life(this);
    service->ShowRewarded(
        [this, life, succes = std::move(succes), onResult = std::move(onResult)](bool success) {
            // The handle is tested before any member is touched. `onResult` below needs no member,
            // so it still gets the service's answer when the facade is gone, while `succes` and
            // the count are skipped.
            if (success && life) {
                engine::Debug::Log("GET REWARD AD, Ads Manager");
                if (succes) succes();
                Saves& saves = Saves::Get();
                saves.AddInt(CountShowAdKey, saves.GetInt(CountShowAdKey) + 1);
                _interstitialLastTime = 0;
            }
            if (onResult) onResult(success);
        },
        placement);
}

void AdsManager::Serialize(engine::Archive& a) {
    a("_interstitialCooldown", _interstitialCooldown);
    a("_isDebug", _isDebug);
    // The counter is written out but not read back, so loading leaves its current value alone.
    if (a.Loading()) return;
    a("_interstitialLastTime", _interstitialLastTime);
}

}  // namespace game

#pragma once

#include <functional>
#include <string>

#include "engine/Engine.hpp"

namespace game {

// The game's ad facade over the kit's ads service: a debug mode that skips every ad and grants
// every reward, an interstitial cooldown of its own counted in ticks of the one-second ticker,
// an availability event before each show, and the count of rewarded ads watched.
//
// With no ads service a rewarded request ends with no reward and an interstitial request runs
// its callback; neither crashes.
class AdsManager : public engine::Component {
  public:
    RR_COMPONENT(AdsManager)
    using SuccesCallback = std::function<void()>;
    using FailedCallback = std::function<void()>;
    static constexpr const char* CountShowAdKey = "count_show_ad";

    // The registered instance, or null.
    static AdsManager* Get();

    void SetInterstitialCooldown(float value) { _interstitialCooldown = value; }
    void SetIsDebug(bool value);
    void SetTestMode(bool value);
    void Tick(int second);

    bool CheckReadyInterstitial();
    bool CheckReadyRewarded();
    // `succes` runs after the ad, or at once when none could be shown; `failed` is never run.
    void ShowInterstitial(SuccesCallback succes, FailedCallback failed);
    // `succes` runs only when the ad was watched; `failed` is never run.
    void ShowRewarded(SuccesCallback succes, FailedCallback failed);

    // The same requests with a placement and the outcome, for the debug panel's test buttons and
    // the driver: `onResult` runs exactly once.
    void RequestRewarded(const std::string& placement, std::function<void(bool)> onResult);
    void RequestInterstitial(const std::string& placement, std::function<void()> onDone);

    bool IsDebug() const { return _isDebug; }
    float InterstitialLastTime() const { return _interstitialLastTime; }
    float InterstitialCooldown() const { return _interstitialCooldown; }

    void Serialize(engine::Archive& a) override;

    // Authored.
    float _interstitialCooldown = 0;
    bool _isDebug = false;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void SendAvailable(const char* kind);
    void Rewarded(const std::string& placement, SuccesCallback succes,
                  std::function<void(bool)> onResult);
    void Interstitial(const std::string& placement, SuccesCallback succes);

    float _interstitialLastTime = 0;
    engine::Subscription _tick;
};

}  // namespace game

#pragma once

#include <string>
#include <vector>

#include "buildings/Barrack.hpp"
#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/AnimationWindow.hpp"

namespace game {

// Gold for the minutes away, offered when the level starts: the open barracks' summed reward per
// minute, up to a cap, or eight times that for a rewarded ad. Time away is measured on the honest
// clock from the moment stored when the game was last left — at quit, pause, focus loss or when
// the level ends — and a claim stores a new moment in the same transaction as the gold, so the
// same minutes are never paid twice.
class OfflineRewardsCanvas : public engine::Component {
  public:
    RR_COMPONENT(OfflineRewardsCanvas)
    static constexpr const char* TimeKey = "offline_reward_time";
    static constexpr const char* TryKey = "offline_reward_try";
    static constexpr int kAdFactor = 8;

    int GetRewardBarrcaks();
    // Measures the time away and offers the reward when there is one; false when none.
    bool Offer();
    void Open();
    void OnClaim();
    void OnAdClaim();
    void SaveDate();

    int RewardCount() const { return _rewardCount; }
    double Minutes() const { return _time; }
    bool IsOpen() const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

  private:
    engine::Routine OfferAfterSitesRestore();
    void Claim(int gold);

    engine::Handle<engine::GameObject> _alert;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::Slider> _slider;
    engine::Handle<engine::Text> _timeOffline, _maxTimeOffline, _reward, _adReward;
    engine::Handle<engine::Button> _claimButton, _adButton;
    std::vector<engine::Handle<Barrack>> _barracks;
    float _maxMinOffline = 60;
    int _initRewardCount = 0;
    int _rewardCount = 0;
    double _time = 0;
    bool _offered = false;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game

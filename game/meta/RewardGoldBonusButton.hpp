#pragma once

#include <vector>

#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "engine/Component.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/AnimationWindow.hpp"

namespace game {

class RewardGoldBonusPanel;

// A button that pops up every two minutes of play while a rewarded ad is ready and offers 75
// times the open barracks' summed reward for watching one. It closes itself 60 s after it was
// offered, counted on the real-time clock, so a frozen game does not keep an offer alive.
class RewardGoldBonusButton : public engine::Component {
  public:
    RR_COMPONENT(RewardGoldBonusButton)
    static constexpr int kFactor = 75;
    static constexpr float kCheckEvery = 120;
    static constexpr float kOfferSeconds = 60;

    void Init();
    int GetRewardBarrcaks();
    void OnOpen();
    void Close();
    bool IsOffered() const { return _isOpen; }
    int Amount() const { return _initRewardCount; }
    float Fill() const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine WaitInit();
    engine::Routine Tick();

    std::vector<engine::Handle<Barrack>> _barracks;
    std::vector<engine::Handle<Tower>> _towers;
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::GameObject> _view;
    engine::Handle<engine::Image> _field;
    engine::Handle<engine::Text> _reward;
    engine::Handle<engine::Button> _button;
    engine::Handle<RewardGoldBonusPanel> _rewardGoldBonusPanel;
    int _initRewardCount = 0;
    bool _isOpen = false;
    engine::RoutineHandle _tickRoutine;
    engine::Subscription _goldChanged;
    std::vector<engine::Subscription> _clicks;
};

// The offer window of the gold bonus: the close button shows 2.5 s after it opens.
class RewardGoldBonusPanel : public engine::Component {
  public:
    RR_COMPONENT(RewardGoldBonusPanel)

    int Count() const { return _count; }
    void SetCount(int value) { _count = value; }
    void OnOpen();
    void EnableCloseButton();
    void OnGetReward();
    void OnClose();
    bool IsOpen() const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Handle<engine::Text> _reward;
    engine::Handle<engine::Button> _closeButton, _getButton;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<engine::GameObject> _alert;
    engine::Handle<RewardGoldBonusButton> _rewardGoldBonusButton;
    int _count = 0;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game

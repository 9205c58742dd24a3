#pragma once

#include "engine/ui/ScrollRect.hpp"
#include "meta/BottomBar.hpp"
#include "meta/UpgradeItem.hpp"
#include "tutors/TutorStep.hpp"

namespace game {

// Open the global upgrades once the gold buys one.
class OpenUpgradesTutor : public TutorStep {
  public:
    RR_COMPONENT(OpenUpgradesTutor)
    engine::GameObject* Target() const override { return _button.Get(); }
    // After the upgrade step: listens to gold until it reaches `_price`.
    void CheckStartTutor();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void LockExtra(bool value) override { LockCamera(value); }

  private:
    void TryStart();

    int _price = 0;
    engine::Handle<BottomBar> _bottomBar;
    engine::Handle<engine::GameObject> _button;
    engine::Handle<TutorStep> _upgradeBarrackTutor;
    engine::Subscription _previous, _goldChanged, _pressed;
};

// Buy a global upgrade; this ends the guided phase.
class BuyUpgradesTutor : public TutorStep {
  public:
    RR_COMPONENT(BuyUpgradesTutor)
    static constexpr float kStartDelay = 0.2f;
    engine::GameObject* Target() const override { return _button.Get(); }
    void InvokeStartTutor();
    void SaveCompleted();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    // The camera stays off: the upgrade screen is still open.
    void LockExtra(bool value) override {
        if (!value) LockCamera(false);
    }

  private:
    engine::Handle<engine::GameObject> _button;
    engine::Handle<TutorStep> _openUpgradesTutor;
    engine::Handle<engine::ScrollRect> _scrollRect;
    engine::Subscription _previous, _bought;
};

}  // namespace game

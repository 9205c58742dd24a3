#pragma once

#include "buildings/Barrack.hpp"
#include "buildings/BarrckCell.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"
#include "meta/BottomBar.hpp"
#include "tutors/TutorStep.hpp"

namespace game {

// Press the first barrack's cell.
class OpenBarrackTutor : public TutorStep {
  public:
    RR_COMPONENT(OpenBarrackTutor)
    static constexpr float kStartDelay = 0.5f;
    engine::GameObject* Target() const override;
    void StartTutor();
    // With `_isPrice`: starts once the gold reaches `_price`.
    void CheckStartTutor();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void LockExtra(bool value) override { LockCamera(value); }
    Building* AllowedSite() const override;

  private:
    engine::Handle<BarrckCell> _cell;
    bool _isPrice = false;
    int _price = 0;
    engine::Subscription _opened, _goldChanged;
};

// Press the purchase panel's buy button; the two barrack steps count as done once the barrack
// is built.
class BuyBarrackTutor : public TutorStep {
  public:
    RR_COMPONENT(BuyBarrackTutor)
    static constexpr float kStartDelay = 0.2f;
    engine::GameObject* Target() const override { return _button.Get(); }
    void StartTutor();
    void InvokeStart();
    void SaveCompleted();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void LockExtra(bool value) override;
    bool TracksTarget() const override { return true; }
    // The panel shows the taught barrack, not another site.
    bool Ready() const override;
    // The cell opens the panel again should it be gone.
    Building* AllowedSite() const override { return _barrack.Get(); }

  private:
    engine::Handle<engine::GameObject> _button;
    engine::Handle<OpenBuildingPanel> _openBarrackPanel;
    engine::Handle<TutorStep> _openBarrackTutor;
    engine::Handle<ClickPanel> _clickPanel;
    engine::Handle<Barrack> _barrack;
    engine::Subscription _bought, _previous, _buildUp;
};

// Press the barrack's cell again once the gold buys its first level.
class OpenBarrackUpgradeTutor : public TutorStep {
  public:
    RR_COMPONENT(OpenBarrackUpgradeTutor)
    engine::GameObject* Target() const override;
    void CheckStartTutor();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void LockExtra(bool value) override { LockCamera(value); }
    Building* AllowedSite() const override;

  private:
    engine::Handle<BarrckCell> _cell;
    int _price = 0;
    engine::Handle<BottomBar> _bottomBar;
    engine::Subscription _opened, _goldChanged;
};

// Press the upgrade panel's buy button.
class UpgradeBarrackTutor : public TutorStep {
  public:
    RR_COMPONENT(UpgradeBarrackTutor)
    static constexpr float kStartDelay = 0.2f;
    engine::GameObject* Target() const override { return _button.Get(); }
    void StartTutor();
    void InvokeStart();
    void SaveCompleted();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void LockExtra(bool value) override;
    bool TracksTarget() const override { return true; }
    bool Ready() const override;
    Building* AllowedSite() const override;

  private:
    engine::Handle<engine::GameObject> _button;
    engine::Handle<UpgradeBuildingPanel> _upgradeBarrackPanel;
    engine::Handle<TutorStep> _openBarrackUpgradeTutor;
    engine::Handle<ClickPanel> _clickPanel;
    engine::Subscription _bought, _previous;
};

}  // namespace game

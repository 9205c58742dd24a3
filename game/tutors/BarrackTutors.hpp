#pragma once

#include <functional>

#include "buildings/Barrack.hpp"
#include "buildings/BarrckCell.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"
#include "meta/BottomBar.hpp"
#include "tutors/TutorStep.hpp"

namespace game {

// A step whose control is a barrack's cell on the battlefield.
class CellTutor : public TutorStep {
  public:
    engine::GameObject* Target() const override;
    void Serialize(engine::Archive& a) override;

  protected:
    void LockExtra(bool value) override { LockCamera(value); }
    Building* AllowedSite() const override;
    // The first frame's common part: reads the key and listens to the cell, whose press
    // finishes the step when `counts` says so. False when the step is done or has no cell.
    bool SetUpCell(std::function<bool()> counts);
    // Calls `check` on every gold change.
    void ListenToGold(std::function<void()> check);

    engine::Handle<BarrckCell> _cell;
    int _price = 0;
    engine::Subscription _opened, _goldChanged;
};

// Press the first barrack's cell.
class OpenBarrackTutor : public CellTutor {
  public:
    RR_COMPONENT(OpenBarrackTutor)
    static constexpr float kStartDelay = 0.5f;
    void StartTutor();
    // With `_isPrice`: starts once the gold reaches `_price`.
    void CheckStartTutor();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    bool _isPrice = false;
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
class OpenBarrackUpgradeTutor : public CellTutor {
  public:
    RR_COMPONENT(OpenBarrackUpgradeTutor)
    void CheckStartTutor();
    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;

  private:
    engine::Handle<BottomBar> _bottomBar;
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

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.hpp"
#include "engine/Component.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/AnimationWindow.hpp"
#include "meta/DailyRewardButton.hpp"
#include "meta/DailyRewardItem.hpp"

namespace game {

// The daily reward window: a row of days in one cycle of `_timeValue` minutes whose end moment is
// stored under `_saveKey` as ISO-8601 UTC text. Every reading of the time left goes through the
// honest clock, so a clock moved back neither locks an opened day nor pays one twice, a reboot
// loses nothing, and a moment that does not parse counts as no cycle (a new one starts). When
// the cycle ends every day is reset and a new cycle begins.
class DailyRewardCanvas : public engine::Component {
  public:
    RR_COMPONENT(DailyRewardCanvas)

    // Seconds left in the cycle as last counted.
    double GetTotalSeconds() const { return _timeLeft; }
    bool IsReady() const { return _isReady; }
    bool IsOpen() const { return _isOpen; }
    const std::vector<engine::Handle<DailyRewardItem>>& Items() const { return _dailyRewardItems; }
    // The stored end of the cycle; nothing when missing or unreadable.
    std::optional<engine::WallTime> CycleEnd() const;

    void OnOpen();
    void OnClose();
    // Counts down to the stored end, or marks that no cycle runs.
    void UpdateView();
    // A new cycle: every day reset with this cycle's amounts, and a new end stored, together.
    void StartTick();
    void Init(double time);
    void InitRewards();
    void RestartRewards();
    // Opens the days whose time has come and shows the dot while any is claimable.
    void CheckOpenItem();
    // The first locked day shows the countdown to its opening.
    void UpdateItems();

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine UpdateTimer();
    // Seconds from the honest now to the stored end; nothing without a cycle.
    std::optional<double> SecondsLeft() const;
    void Step();
    void ShowTimeLeft();

    engine::Handle<engine::GameObject> _alert;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<DailyRewardButton> _dailyRewardsButton;
    engine::Handle<engine::Button> _openButton, _closeButton;
    // The cycle's countdown.
    engine::Handle<engine::Text> _time;
    std::string _saveKey;
    float _timeValue = 1440;
    std::vector<engine::Handle<DailyRewardItem>> _dailyRewardItems;

    double _timeLeft = 0;
    double _totalSeconds = 0;
    engine::RoutineHandle _updateTimerRoutine;
    bool _isReady = true;
    bool _isOpen = false;
    // Each day's open flag at the last check, so an opening redraws a shown window.
    std::vector<bool> _shownOpen;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game

#pragma once

#include "engine/Clock.hpp"
#include "engine/Component.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// A countdown label to a moment: each step reads the time left from that moment on the honest
// clock, so it keeps up with a clock moved forward, never runs backwards, and goes on while the
// game's time is frozen.
class TimerPanel : public engine::Component {
  public:
    RR_COMPONENT(TimerPanel)

    engine::GameObject* GetPanel() const { return _panel.Get(); }
    double TimeLeft() const { return _timeLeft; }

    // Shows the panel and counts down `time` seconds from now; at 0 the label keeps its last
    // text.
    void StartTick(double time);

    void Serialize(engine::Archive& a) override;

  private:
    engine::Routine UpdateTimer();
    void Step();

    engine::Handle<engine::Text> _time;
    engine::Handle<engine::GameObject> _panel;
    double _timeLeft = 0;
    engine::WallTime _end{};
    engine::RoutineHandle _updateTimerRoutine;
};

}  // namespace game

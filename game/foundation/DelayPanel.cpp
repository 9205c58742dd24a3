/*
 * Shows a panel and fills an image over a given time, one frame at a time, then hides the panel.
 * Activate sets the time and starts the routine that reads it.
 */
#include "foundation/DelayPanel.hpp"
#include "engine/Engine.hpp"

namespace game {

void DelayPanel::Serialize(engine::Archive& a) {
    a("_filled", _filled);
    a("_panel", _panel);
    a("_time", _time);
}

// Without references: the first child is the panel and the first image below is the fill.
void DelayPanel::Awake() {
    if (!_panel && !gameObject().children().empty()) _panel = gameObject().children().front().get();
    if (!_filled) _filled = gameObject().GetComponentInChildren<engine::Image>(true);
}

void DelayPanel::Activate(float time) {
    _time = time;
    // Written as a negated comparison so that NaN also takes this branch.
    if (!(time > 0)) {
        if (_filled) _filled->SetFillAmount(1);
        if (_panel) _panel->SetActive(false);
        return;
    }
    if (_filled) _filled->SetFillAmount(0);
    if (_panel) _panel->SetActive(true);
    StartCoroutine(FillRoutine());
}

// Hides the panel without stopping FillRoutine or resetting the fill.
void DelayPanel::Disable() {
    if (_panel) _panel->SetActive(false);
}

engine::Routine DelayPanel::FillRoutine() {
    float elapsed = 0;
    while (elapsed < _time) {
        elapsed += engine().time.deltaTime;
        // The fill is the elapsed share: 0.5 s of 2 s gives 0.25.
        if (_filled && _time > 0) _filled->SetFillAmount(elapsed / _time);
        co_await engine::WaitFrame();
    }
    if (_panel) _panel->SetActive(false);
}

}  // namespace game

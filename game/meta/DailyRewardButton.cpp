/*
 * Shows or hides the dot object by a count handed in; without a dot, updates do nothing and
 * AlarmShown is false.
 */
#include "meta/DailyRewardButton.hpp"

#include "engine/Engine.hpp"

namespace game {

void DailyRewardButton::Serialize(engine::Archive& a) {
    a("_alarm", _alarm);
}

void DailyRewardButton::UpdateView(int count) {
    if (engine::GameObject* alarm = _alarm.Get()) alarm->SetActive(count != 0);
}

bool DailyRewardButton::AlarmShown() const {
    return _alarm && _alarm->activeSelf();
}

}  // namespace game

#pragma once

#include "engine/Component.hpp"

namespace game {

// The daily reward window's button: its dot tells that a claimable day is waiting.
class DailyRewardButton : public engine::Component {
  public:
    RR_COMPONENT(DailyRewardButton)

    // The dot shows when `count` (claimable days) is not 0.
    void UpdateView(int count);
    bool AlarmShown() const;

    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::GameObject> _alarm;
};

}  // namespace game

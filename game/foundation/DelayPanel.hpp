#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Image.hpp"

namespace game {

// The fill indicator over a building (or the castle) while it builds or reloads.
class DelayPanel : public engine::Component {
  public:
    RR_COMPONENT(DelayPanel)

    // Shows the panel and fills it over `time` seconds. A fill still running is not stopped; both
    // read the newest time. A non-positive time counts as already full: the panel does not show.
    void Activate(float time);
    void Disable();

    float GetTime() const { return _time; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Routine FillRoutine();

    engine::Handle<engine::Image> _filled;
    engine::Handle<engine::GameObject> _panel;
    float _time = 0;
};

}  // namespace game

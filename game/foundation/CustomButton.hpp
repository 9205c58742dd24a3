#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/DownUpFeedbakcs.hpp"

namespace game {

// A buy button with a pressable and a not-pressable look.
class CustomButton : public engine::Component {
  public:
    RR_COMPONENT(CustomButton)
    void UpdateView(bool isCanPress);
    void UpdateColor(engine::Color color);
    // Stops every scale animation of the button (its press feedback's too) and puts it back at 1.
    void ResetScale();
    DownUpFeedbakcs* GetDownUpFeedbakcs() const { return _downUpFeedbakcs.Get(); }
    void Serialize(engine::Archive& a) override;

  private:
    engine::Handle<engine::Image> _button;
    std::string _canPressSprite, _notPressSprite;
    engine::Color _canPressColor{1, 1, 1, 1}, _notPressColor{0.6f, 0.6f, 0.6f, 1};
    std::vector<engine::Handle<engine::Text>> _buttonTexts;
    engine::Handle<DownUpFeedbakcs> _downUpFeedbakcs;
};

// Shows its tab when hidden, hides it when shown.
class CloseOrOpenTab : public engine::Component {
  public:
    RR_COMPONENT(CloseOrOpenTab)
    void CloseOrOpen();
    void Serialize(engine::Archive& a) override { a("Tab", Tab); }
    engine::Handle<engine::GameObject> Tab;
};

}  // namespace game

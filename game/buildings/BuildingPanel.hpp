#pragma once

#include <functional>
#include <string>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/ui/Text.hpp"

namespace game {

class AnimationWindow;
class Building;
class ClickPanel;
class CustomButton;
class PanelPositionToScreen;

// What the purchase and the upgrade panels share: a body placed beside the building it shows,
// popped in, and closed with every other building panel of the level. One panel serves every
// building of its kind and shows the one that opened it last.
class BuildingPanel : public engine::Component {
  public:
    virtual void Close() = 0;
    Building* GetBuilding() const { return _building.Get(); }
    // The body is showing (placed and popped in).
    bool IsShown() const;
    // The control a finger presses to buy, for a player that is not a person.
    engine::GameObject* BuyButtonObject() const;
    void Serialize(engine::Archive& a) override;

  protected:
    // `buildingField` names the building in the driver's view, `nameKey` the text of its kind.
    BuildingPanel(const char* buildingField, const char* nameKey)
        : _buildingField(buildingField), _nameKey(nameKey) {}
    // The level's tap catcher, where the level data names none.
    void Awake() override;
    virtual bool Accepts(const Building& building) const = 0;

    // Takes `building` when it is of the panel's kind; false, with a warning, otherwise.
    bool Take(Building& building);
    // Closes every building panel of the level, this one too.
    void CloseAll();
    // Places the body beside the building, pointing at `pointWindow` (world), then pops it in.
    // The placement may wait for the camera; it is dropped when the panel was closed or opened
    // again meanwhile, or when `stillWanted` no longer holds for the building.
    void Place(engine::Vec3 pointWindow, std::function<bool(const Building&)> stillWanted);
    // Hides the body and clears the open-panel mark; a placement on its way is dropped.
    void Hide();
    void PlayBuyFx(const Building& building);
    // "{kind} {number}", the building counted from 1.
    std::string Title(const Building& building) const;
    static void SetLabel(const engine::Handle<engine::Text>& label, const std::string& text);
    CustomButton* BuyButton() const { return _buyButton.Get(); }
    ClickPanel* GetClickPanel() const { return _clickPanel.Get(); }

    engine::Handle<engine::Text> _name, _price;

  private:
    const char* _buildingField;
    const char* _nameKey;
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<ClickPanel> _clickPanel;
    engine::Handle<engine::GameObject> _buyFx;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<CustomButton> _buyButton;
    engine::Handle<PanelPositionToScreen> _panelPositionToScreen;
    engine::Handle<Building> _building;
    // Each open and close counts; a placement that comes back late (after a camera move) for an
    // earlier count is dropped.
    int _showing = 0;
};

}  // namespace game

#pragma once

#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/ui/Text.hpp"

namespace game {

class AnimationWindow;
class Building;
class ClickPanel;
class CustomButton;
class PanelPositionToScreen;

// The purchase panel of a closed site: its name, its price and a buy button. One panel serves
// every site of its kind and shows the one that opened it last.
class OpenBuildingPanel : public engine::Component {
  public:
    // Raised after each purchase made through the panel.
    engine::Event<> Opened;

    // Shows the panel beside `building`, pointing at `pointWindow` (world). Ignored while the site
    // is ordered or building, and for a site of another kind.
    void Open(Building& building, engine::Vec3 pointWindow);
    void UpdateView();
    // The buy button: pays through the site's own purchase, so a site already ordered (a second
    // tap, a tap after the order) is never paid for twice.
    void OnBuy();
    void Close();

    bool GetIsOpen() const { return _isOpen; }
    int GetPriceOpen() const { return _priceOpen; }
    Building* GetBuilding() const { return _building.Get(); }
    // The body is showing (placed and popped in).
    bool IsShown() const;

    void Serialize(engine::Archive& a) override;

  protected:
    // `buildingField` names the site in the driver's view, `nameKey` the text of its kind.
    OpenBuildingPanel(const char* buildingField, const char* nameKey)
        : _buildingField(buildingField), _nameKey(nameKey) {}
    void Awake() override;
    virtual bool Accepts(const Building& building) const = 0;
    // After the body is hidden: what a kind of panel does besides.
    virtual void Closed() = 0;
    void ResetBuyButton();

  private:
    const char* _buildingField;
    const char* _nameKey;
    engine::Handle<engine::Text> _name, _price;
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<ClickPanel> _clickPanel;
    engine::Handle<engine::GameObject> _buyFx;
    engine::Handle<AnimationWindow> _animationWindow;
    engine::Handle<CustomButton> _buyButton;
    engine::Handle<PanelPositionToScreen> _panelPositionToScreen;
    bool _isOpen = false;
    engine::Handle<Building> _building;
    int _priceOpen = 0;
    // Each open and close counts; a placement that comes back late (after a camera move) for an
    // earlier count is dropped, so a panel closed or reopened meanwhile stays as it is.
    int _showing = 0;
    engine::Subscription _click;
};

}  // namespace game

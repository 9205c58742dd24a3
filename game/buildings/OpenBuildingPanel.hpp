#pragma once

#include "buildings/BuildingPanel.hpp"
#include "engine/Event.hpp"

namespace game {

// The purchase panel of a closed site: its name, its price and a buy button.
class OpenBuildingPanel : public BuildingPanel {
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
    void Close() override;

    bool GetIsOpen() const { return _isOpen; }
    int GetPriceOpen() const { return _priceOpen; }

    void Serialize(engine::Archive& a) override;

  protected:
    using BuildingPanel::BuildingPanel;
    void Awake() override;
    // After the body is hidden: what a kind of panel does besides.
    virtual void Closed() = 0;
    void ResetBuyButton();

  private:
    bool _isOpen = false;
    int _priceOpen = 0;
    engine::Subscription _click;
};

}  // namespace game

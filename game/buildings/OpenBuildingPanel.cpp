/*
 * Runs a purchase from offer to payment. Open binds the site, notes its price and places the body;
 * the button's click reaches OnBuy, which pays through the site, closes the panel and raises
 * Opened. The noted _priceOpen serves both the label and the affordability checks.
 */
#include "buildings/OpenBuildingPanel.hpp"

#include "buildings/Building.hpp"
#include "engine/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/Currency.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/UIManager.hpp"

namespace game {

namespace {
// An ordered site is paid for: no second offer.
bool OnSale(const Building& b) {
    return !b.GetIsBuilding() && !b.GetIsOpen();
}
}  // namespace

void OpenBuildingPanel::Serialize(engine::Archive& a) {
    BuildingPanel::Serialize(a);
    a.State("_isOpen", _isOpen);
    a.State("_priceOpen", _priceOpen);
}

void OpenBuildingPanel::Awake() {
    BuildingPanel::Awake();
    if (CustomButton* buy = BuyButton())
        if (auto* button = buy->GetComponent<engine::Button>())
            _click = button->onClick.Subscribe([this] { OnBuy(); });
}

void OpenBuildingPanel::Open(Building& building, engine::Vec3 pointWindow) {
    if (!OnSale(building) || !Take(building)) return;
    _priceOpen = building.GetPriceOpen();
    // This must come before the marks below are set: closing clears the site's open mark and the
    // UI manager's, and would cancel a placement already begun.
    CloseAll();
    engine::Debug::Log("Open barrack");
    building.SetIsOpenPanel(true);
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(true);
    UpdateView();
    // OnSale is tested again when the body is about to appear, as the site may have been ordered
    // while the placement waited.
    Place(pointWindow, OnSale);
}

void OpenBuildingPanel::UpdateView() {
    const Building* building = GetBuilding();
    if (!building) return;
    SetLabel(_name, Title(*building));
    SetLabel(_price, FormatDigits::Format(_priceOpen));
    const auto* gold = GoldCurrency::Instance();
    if (CustomButton* buy = BuyButton()) buy->UpdateView(gold && gold->Value() >= _priceOpen);
}

void OpenBuildingPanel::OnBuy() {
    Building* building = GetBuilding();
    GoldCurrency* gold = GoldCurrency::Instance();
    // Gold equal to the price is enough: 50 buys a site that costs 50.
    if (!building || !gold || gold->Value() < _priceOpen) return;
    // The site has the last word; if it refuses, the panel stays open and Opened isn't raised.
    if (!building->Buy(*gold)) return;
    _isOpen = true;
    PlayBuyFx(*building);
    // Closing first means that listeners of Opened find the panel already hidden.
    Close();
    Opened.Raise();
}

void OpenBuildingPanel::Close() {
    Hide();
    if (Building* building = GetBuilding()) building->SetIsOpenPanel(false);
    Closed();
}

void OpenBuildingPanel::ResetBuyButton() {
    if (CustomButton* buy = BuyButton()) buy->ResetScale();
}

}  // namespace game

#include "buildings/OpenBuildingPanel.hpp"

#include <fmt/format.h>

#include "buildings/Building.hpp"
#include "buildings/ClickPanel.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/Particles.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/Currency.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/PanelPositionToScreen.hpp"
#include "foundation/UIManager.hpp"

namespace game {

void OpenBuildingPanel::Serialize(engine::Archive& a) {
    a("_name", _name);
    a("_price", _price);
    a("_panel", _panel);
    a("_clickPanel", _clickPanel);
    a("_buyFx", _buyFx);
    a("_animationWindow", _animationWindow);
    a("_buyButton", _buyButton);
    a("_panelPositionToScreen", _panelPositionToScreen);
    a.State("_isOpen", _isOpen);
    a.State(_buildingField, _building);
    a.State("_priceOpen", _priceOpen);
}

void OpenBuildingPanel::Awake() {
    if (!_clickPanel)
        if (LevelContext* level = LevelContext::Of(*this))
            _clickPanel = &level->Piece<ClickPanel>();
    if (_buyButton)
        if (auto* button = _buyButton->GetComponent<engine::Button>())
            _click = button->onClick.Subscribe([this] { OnBuy(); });
}

bool OpenBuildingPanel::IsShown() const {
    return _panel && _panel->activeSelf();
}

void OpenBuildingPanel::Open(Building& building, engine::Vec3 pointWindow) {
    // An ordered site is paid for: no second offer.
    if (building.GetIsBuilding() || building.GetIsOpen()) return;
    if (!Accepts(building)) {
        engine::Debug::LogWarning(gameObject().name() + ": not a panel for " +
                                  building.gameObject().name());
        return;
    }
    _building = &building;
    _priceOpen = building.GetPriceOpen();
    if (_clickPanel)
        _clickPanel->SendDownedEvent();
    else
        Close();
    engine::Debug::Log("Open barrack");
    building.SetIsOpenPanel(true);
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(true);
    UpdateView();
    const int showing = ++_showing;
    engine::Handle<OpenBuildingPanel> self(this);
    engine::Handle<Building> site(&building);
    auto show = [self, site, showing] {
        OpenBuildingPanel* panel = self.Get();
        if (!panel || panel->_showing != showing) return;
        if (!site || site->GetIsBuilding() || site->GetIsOpen()) return;
        if (panel->_panel) panel->_panel->SetActive(true);
        if (panel->_animationWindow) panel->_animationWindow->Scale();
    };
    if (_panelPositionToScreen)
        _panelPositionToScreen->Open(building.transform().Position(), pointWindow, show);
    else
        show();
}

void OpenBuildingPanel::UpdateView() {
    const Building* building = _building.Get();
    if (!building) return;
    const std::string kind = engine().Module<engine::Localization>().Get(_nameKey);
    if (_name) _name->text = fmt::format("{0} {1}", kind, building->GetId() + 1);
    if (_price) _price->text = FormatDigits::Format(_priceOpen);
    const auto* gold = GoldCurrency::Instance();
    if (_buyButton) _buyButton->UpdateView(gold && gold->Value() >= _priceOpen);
}

void OpenBuildingPanel::OnBuy() {
    Building* building = _building.Get();
    GoldCurrency* gold = GoldCurrency::Instance();
    if (!building || !gold || gold->Value() < _priceOpen) return;
    if (!building->Buy(*gold)) return;
    _isOpen = true;
    if (_buyFx) {
        _buyFx->transform.SetPosition(building->transform().Position());
        if (auto* fx = _buyFx->GetComponent<engine::ParticleSystem>()) fx->Play();
    }
    Close();
    Opened.Raise();
}

void OpenBuildingPanel::Close() {
    ++_showing;
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(false);
    if (_panel) _panel->SetActive(false);
    if (Building* building = _building.Get()) building->SetIsOpenPanel(false);
    Closed();
}

void OpenBuildingPanel::ResetBuyButton() {
    if (_buyButton) _buyButton->ResetScale();
}

}  // namespace game

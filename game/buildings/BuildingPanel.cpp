/*
 * Holds the steps that the building panels share: Take binds a building, CloseAll clears the
 * level's panels, Place shows the body, and Hide takes it away. The _showing counter links the
 * last two, because a placement may finish long after it was asked for. An opening panel must call
 * CloseAll before Place, since the Hide inside a close would cancel the new placement.
 */
#include "buildings/BuildingPanel.hpp"

#include <fmt/format.h>

#include "buildings/Building.hpp"
#include "buildings/ClickPanel.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/Particles.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/PanelPositionToScreen.hpp"
#include "foundation/UIManager.hpp"

namespace game {

void BuildingPanel::Serialize(engine::Archive& a) {
    a("_name", _name);
    a("_price", _price);
    a("_panel", _panel);
    a("_clickPanel", _clickPanel);
    a("_buyFx", _buyFx);
    a("_animationWindow", _animationWindow);
    a("_buyButton", _buyButton);
    a("_panelPositionToScreen", _panelPositionToScreen);
    a.State(_buildingField, _building);
}

void BuildingPanel::Awake() {
    if (!_clickPanel)
        if (LevelContext* level = LevelContext::Of(*this))
            _clickPanel = &level->Piece<ClickPanel>();
}

bool BuildingPanel::IsShown() const {
    return _panel && _panel->activeSelf();
}

engine::GameObject* BuildingPanel::BuyButtonObject() const {
    return _buyButton ? &_buyButton->gameObject() : nullptr;
}

// On refusal the panel keeps the building it had.
bool BuildingPanel::Take(Building& building) {
    if (!Accepts(building)) {
        engine::Debug::LogWarning(gameObject().name() + ": not a panel for " +
                                  building.gameObject().name());
        return false;
    }
    _building = &building;
    return true;
}

void BuildingPanel::CloseAll() {
    // The click panel closes the panels of its listed buildings. Without one, only this panel can
    // be closed.
    if (_clickPanel)
        _clickPanel->SendDownedEvent();
    else
        Close();
}

void BuildingPanel::Place(engine::Vec3 pointWindow,
                          std::function<bool(const Building&)> stillWanted) {
    Building* building = _building.Get();
    if (!building) return;
    // If this placement gets number 5 and Hide then raises the counter to 6, the late callback
    // still carries 5 and returns without showing anything.
    const int showing = ++_showing;
    // The callback may outlive the panel or the building, so it holds handles and checks them when
    // it runs instead of keeping raw pointers.
    engine::Handle<BuildingPanel> self(this);
    engine::Handle<Building> shown(building);
    auto show = [self, shown, showing, stillWanted = std::move(stillWanted)] {
        BuildingPanel* panel = self.Get();
        if (!panel || !shown || panel->_showing != showing || !stillWanted(*shown)) return;
        if (panel->_panel) panel->_panel->SetActive(true);
        if (panel->_animationWindow) panel->_animationWindow->Scale();
    };
    if (_panelPositionToScreen)
        _panelPositionToScreen->Open(building->transform().Position(), pointWindow, show);
    else
        show();
}

void BuildingPanel::Hide() {
    // Counted even when the body is not showing yet, because a placement may still be waiting.
    ++_showing;
    if (auto* ui = UIManager::Get()) ui->SetIsOpen(false);
    if (_panel) _panel->SetActive(false);
}

void BuildingPanel::PlayBuyFx(const Building& building) {
    if (!_buyFx) return;
    // One effect object is reused: it is moved to the building before it plays.
    _buyFx->transform.SetPosition(building.transform().Position());
    if (auto* fx = _buyFx->GetComponent<engine::ParticleSystem>()) fx->Play();
}

std::string BuildingPanel::Title(const Building& building) const {
    return fmt::format("{0} {1}", engine().Module<engine::Localization>().Get(_nameKey),
                       building.GetId() + 1);
}

void BuildingPanel::SetLabel(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace game

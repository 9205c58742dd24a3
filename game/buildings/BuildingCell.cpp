/*
 * Keeps a cell's marker in step with what the gold can buy, and passes presses on to the site.
 * CheckUpgrade works the marker out afresh each time, so it can be called at any moment.
 */
#include "buildings/BuildingCell.hpp"

#include "buildings/Building.hpp"
#include "buildings/PoopupBarrack.hpp"
#include "engine/Engine.hpp"
#include "engine/Tween.hpp"
#include "foundation/Currency.hpp"

namespace game {

void BuildingCell::Serialize(engine::Archive& a) {
    a(_siteField, _site);
    a("_poopupBarrack", _poopupBarrack);
}

void BuildingCell::Awake() {
    if (!_site) _site = gameObject().GetComponentInParent<Building>();
    if (!_poopupBarrack) _poopupBarrack = gameObject().GetComponentInChildren<PoopupBarrack>(true);
}

void BuildingCell::Start() {
    // The subscriptions below report only later changes, so the first state is set here.
    CheckUpgrade();
    if (auto* gold = GoldCurrency::Instance())
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { CheckUpgrade(); });
    if (_site) _buildUp = _site->BuildUp.Subscribe([this] { CheckUpgrade(); });
}

void BuildingCell::CheckUpgrade() {
    if (!_poopupBarrack) return;
    const auto* gold = GoldCurrency::Instance();
    // Without a site or a gold currency the marker is switched off.
    _poopupBarrack->Activation(_site && gold && _site->HasAffordablePurchase(gold->Value()));
}

void BuildingCell::Press() {
    // Tweens still running on the cell are stopped first, so quick presses don't leave several
    // punches working on one scale.
    engine().Module<engine::TweenModule>().KillTweensOf(gameObject());
    engine::TweenPunchScale(gameObject(), {0.03f, 0.03f, 0.03f}, 0.15f, 10, 1);
    if (_site) _site->OnTap();
}

void BuildingCell::Close() {
    if (_site) _site->SetIsOpenPanel(false);
}

}  // namespace game

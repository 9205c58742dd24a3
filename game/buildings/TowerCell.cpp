#include "buildings/TowerCell.hpp"

#include "buildings/PoopupBarrack.hpp"
#include "buildings/Tower.hpp"
#include "engine/Tween.hpp"
#include "foundation/Currency.hpp"

namespace game {

void TowerCell::Serialize(engine::Archive& a) {
    a("_tower", _tower);
    a("_poopupBarrack", _poopupBarrack);
}

void TowerCell::Awake() {
    if (!_tower) _tower = gameObject().GetComponentInParent<Tower>();
    if (!_poopupBarrack) _poopupBarrack = gameObject().GetComponentInChildren<PoopupBarrack>(true);
}

void TowerCell::Start() {
    CheckUpgrade();
    if (auto* gold = GoldCurrency::Instance())
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { CheckUpgrade(); });
    if (_tower) _buildUp = _tower->BuildUp.Subscribe([this] { CheckUpgrade(); });
}

void TowerCell::CheckUpgrade() {
    if (!_poopupBarrack) return;
    const auto* gold = GoldCurrency::Instance();
    _poopupBarrack->Activation(_tower && gold && _tower->HasAffordablePurchase(gold->Value()));
}

void TowerCell::OpenTower() {
    engine().GetService<engine::TweenService>().KillTweensOf(gameObject());
    engine::DOPunchScale(gameObject(), {0.03f, 0.03f, 0.03f}, 0.15f, 10, 1);
    if (_tower) _tower->OnTap();
}

void TowerCell::CloseTower() {
    if (_tower) _tower->SetIsOpenPanel(false);
}

}  // namespace game

#include "buildings/BarrckCell.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/PoopupBarrack.hpp"
#include "engine/Tween.hpp"
#include "foundation/Currency.hpp"

namespace game {

void BarrckCell::Serialize(engine::Archive& a) {
    a("_barrack", _barrack);
    a("_poopupBarrack", _poopupBarrack);
}

void BarrckCell::Awake() {
    if (!_barrack) _barrack = gameObject().GetComponentInParent<Barrack>();
    if (!_poopupBarrack) _poopupBarrack = gameObject().GetComponentInChildren<PoopupBarrack>(true);
}

void BarrckCell::Start() {
    CheckUpgrade();
    if (auto* gold = GoldCurrency::Instance())
        _goldChanged = gold->OnAddCurrencyEvent.Subscribe([this] { CheckUpgrade(); });
    _opened = Opened.Subscribe([this] { CheckUpgrade(); });
    if (_barrack) _buildUp = _barrack->BuildUp.Subscribe([this] { CheckUpgrade(); });
}

void BarrckCell::CheckUpgrade() {
    if (!_poopupBarrack) return;
    const auto* gold = GoldCurrency::Instance();
    const bool active = _barrack && gold && _barrack->HasAffordablePurchase(gold->Value());
    _poopupBarrack->Activation(active);
}

void BarrckCell::OpenBarrack() {
    Opened.Raise();
    engine().GetService<engine::TweenService>().KillTweensOf(gameObject());
    engine::DOPunchScale(gameObject(), {0.03f, 0.03f, 0.03f}, 0.15f, 10, 1);
    if (_barrack) _barrack->OnTap();
}

void BarrckCell::CloseBarrack() {
    if (_barrack) _barrack->SetIsOpenPanel(false);
}

}  // namespace game

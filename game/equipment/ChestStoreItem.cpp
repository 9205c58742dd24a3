/*
 * Sells a chest: a tap on the buy button checks the gem balance, reports the purchase, takes the
 * gems and starts the chest screen.
 */
#include "equipment/ChestStoreItem.hpp"

#include "engine/Engine.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "foundation/Currency.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

void ChestStoreItem::Serialize(engine::Archive& a) {
    a("_boxOpenCanvas", _boxOpenCanvas);
    a("_buyButton", _buyButton);
    a("_count", _count);
    a("_price", _price);
    a("_analyticsParametr", _analyticsParametr);
    if (a.Loading()) {
        if (_count < 1) a.Fail("_count", "a chest holds at least one item");
        if (_price < 0) a.Fail("_price", "must not be negative");
    }
}

void ChestStoreItem::Awake() {
    if (_buyButton) _buyButton->onClick.Connect(*this, [this] { OnBuy(); });
}

void ChestStoreItem::OnBuy() {
    GemCurrency* gems = GemCurrency::Instance();
    // These checks come before the payment, so a missing chest screen costs no gems. A balance
    // equal to the price is enough.
    if (!gems || !_boxOpenCanvas || gems->Value() < _price) return;
    if (auto* analytics = AnalyticsManager::Get()) analytics->SendEvent("shop", _analyticsParametr);
    gems->Decrement(_price);
    // 4 is the highest rarity value, so this limit by itself shuts out no rarity.
    _boxOpenCanvas->Init(_count, nullptr, 4);
}

}  // namespace game

/*
 * Puts one gem pack on sale and reacts to the outcome. Awake hands the product and its gem count
 * to Purchases and listens for finished purchases, Start asks for a restore, and a tap starts a
 * buy. No gems are added here: the result handler only clears the waiting flag and, on success,
 * plays the sound and the burst.
 */
#include "meta/GemStoreItem.hpp"

#include "engine/Engine.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/ContentRanges.hpp"
#include "foundation/FormatDigits.hpp"
#include "meta/MetaUi.hpp"
#include "services/Purchases.hpp"

namespace game {

void GemStoreItem::Serialize(engine::Archive& a) {
    a("_count", _count, ranges::kReward);
    a("_productId", _productId);
    a("_countText", _countText);
    a("_buyButton", _buyButton);
    if (!a.Loading()) a("_waiting", _waiting);
}

void GemStoreItem::Awake() {
    meta_ui::Bind(_clicks, _buyButton, [this] { OnBuy(); });
    if (_countText) _countText->text = FormatDigits::Format(_count);
    Purchases& purchases = Purchases::Of(engine());
    purchases.Offer(_productId, _count);
    _finished = purchases.Finished.Subscribe([this](const std::string& id, Purchases::Result r) {
        // Results arrive by product id, so another pack's result must not end this one's wait.
        if (id != _productId) return;
        _waiting = false;
        if (r == Purchases::Result::Bought || r == Purchases::Result::Restored) {
            if (AudioManager* audio = AudioManager::Get()) audio->PlayGetGem();
            meta_ui::GemBurst(*this);
        }
    });
}

// Purchases the game never finished (a kill between payment and grant) are granted now.
void GemStoreItem::Start() {
    Purchases::Of(engine()).Restore();
}

void GemStoreItem::OnBuy() {
    if (_waiting || _productId.empty()) return;
    meta_ui::Click();
    _waiting = true;
    Purchases::Of(engine()).Buy(_productId);
}

}  // namespace game

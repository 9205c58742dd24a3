/*
 * Works out a gold offer from the open barracks and sells it for gems. Enabling the item refreshes
 * the shown amount, and a purchase recomputes it before moving both currencies, so both paths go
 * through GetRewardBarrcaks and _count.
 */
#include "meta/GoldStoreItem.hpp"

#include <algorithm>

#include "buildings/Barrack.hpp"
#include "engine/Engine.hpp"
#include "foundation/ContentRanges.hpp"
#include "foundation/Currency.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

void GoldStoreItem::Serialize(engine::Archive& a) {
    a("_barracks", _barracks);
    a("_initRewardCount", _initRewardCount, ranges::kReward);
    a("_minReward", _minReward, ranges::kReward);
    a("_priceValue", _priceValue, ranges::kPrice);
    a("_analyticsParametr", _analyticsParametr);
    a("_reward", _reward);
    a("_buyButton", _buyButton);
    if (!a.Loading()) a("_count", _count);
}

void GoldStoreItem::Awake() {
    meta_ui::Bind(_clicks, _buyButton, [this] { OnBuy(); });
}

int GoldStoreItem::GetRewardBarrcaks() {
    // Widened to 64 bits so a huge offer is capped instead of overflowing. Factor 10 and barracks
    // summing to 30 give 300, which a least reward of 500 raises to 500.
    const int64_t offer = int64_t(_initRewardCount) *
                          meta_ui::OpenBarrackRewards(meta_ui::LevelBarracks(*this, _barracks));
    _count = int(std::clamp<int64_t>(offer, _minReward, INT32_MAX));
    if (_reward) _reward->text = FormatDigits::Format(_count);
    return _count;
}

void GoldStoreItem::OnBuy() {
    GemCurrency* gems = meta_ui::Gems(*this);
    GoldCurrency* gold = meta_ui::Gold(*this);
    if (!gems || !gold || gems->Value() < _priceValue) return;
    // Barracks may have opened since the item was enabled, so the amount paid is worked out again.
    GetRewardBarrcaks();
    if (AnalyticsManager* analytics = AnalyticsManager::Get())
        analytics->SendEvent("shop", _analyticsParametr);
    {
        // The price and the gold share one batch so that they are stored together.
        auto batch = Saves::Get().Batch();
        gems->Decrement(_priceValue);
        gold->Add(_count, false);
    }
    meta_ui::GoldBurst(*this);
}

}  // namespace game

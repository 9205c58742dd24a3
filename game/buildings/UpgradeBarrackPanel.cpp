/*
 * Adds the barrack's part to the shared upgrade panel: health and spawn time labels, a gem growth
 * rate read from the barrack, and an analytics event for a purchase. The base class drives these
 * hooks, calling Purchasing before gold is taken and ShowStats when it redraws a building.
 */
#include "buildings/UpgradeBarrackPanel.hpp"

#include <fmt/format.h>

#include <cmath>

#include "battle/BattleManager.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "foundation/FormatDigits.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

void UpgradeBarrackPanel::Serialize(engine::Archive& a) {
    UpgradeBuildingPanel::Serialize(a);
    a("_health", _health);
    a("_timeSpawn", _timeSpawn);
    a("_analyticsStageKey", _analyticsStageKey);
}

std::string UpgradeBarrackPanel::StageKey() const {
    if (!_analyticsStageKey.empty()) return _analyticsStageKey;
    const Building* b = GetBuilding();
    const BattleManager* battle = b ? b->GetBattleManager() : nullptr;
    return battle ? battle->GetAnalyticsLevelKey() : std::string();
}

float UpgradeBarrackPanel::GemPrecent() const {
    const Barrack* barrack = GetBarrack();
    // Without a barrack the rate is 30 percent, the same growth the tower panel uses.
    return barrack ? barrack->GetGemPrecent() : 30.0f;
}

void UpgradeBarrackPanel::Purchasing(int lvl) {
    Opened.Raise();
    const Barrack* barrack = GetBarrack();
    if (!barrack) return;
    // Both numbers are sent plus one: id 0 at level 4 before the purchase gives lvl_up_unit_1 with
    // the value 5.
    if (auto* analytics = AnalyticsManager::Get())
        analytics->SendEvent(
            "stage_" + StageKey(),
            engine::Json{{fmt::format("lvl_up_unit_{0}", barrack->GetId() + 1), lvl + 1}});
}

void UpgradeBarrackPanel::ShowStats(const Building& building) {
    UpgradeBuildingPanel::ShowStats(building);
    const Barrack* barrack = dynamic_cast<const Barrack*>(&building);
    if (!barrack) return;
    SetLabel(_health, FormatDigits::Format(int64_t(barrack->Health())));
    // Tenths at most: a cycle shortened by an upgrade need not show every digit.
    const float tenths = std::round(barrack->Delay() * 10) / 10;
    // A delay of 2.4375, for example, becomes 24 tenths and shows as 2.4 before the unit.
    SetLabel(_timeSpawn, fmt::format("{}{}", tenths,
                                     engine().Module<engine::Localization>().Get("seconds_short")));
}

}  // namespace game

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace game {
class Building;
}

namespace app {

// How the built-in player spends its gold.
enum class Strategy {
    Greedy,    // the cheapest purchase of the level, building or upgrade
    Barracks,  // barracks and their upgrades only
    Towers,    // the free barrack, then towers and their upgrades before anything else
    Single,    // one barrack and its upgrades, nothing else
};

inline constexpr Strategy kStrategies[] = {Strategy::Greedy, Strategy::Barracks, Strategy::Towers,
                                           Strategy::Single};

const char* StrategyName(Strategy s);
std::optional<Strategy> ParseStrategy(std::string_view name);

// One thing a site sells: its construction, or its next upgrade.
struct Purchase {
    game::Building* site = nullptr;
    bool upgrade = false;
    int64_t price = 0;
};

// What the strategy saves up for next among the sites' offers (it may cost more than the gold
// there is), or nothing when it wants nothing more. Sites under construction offer nothing.
std::optional<Purchase> NextPurchase(Strategy s, const std::vector<game::Building*>& sites);

}  // namespace app

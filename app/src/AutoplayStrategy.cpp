/*
 * Chooses the one purchase the autoplay saves up for next. Each site is reduced to at most one
 * offer, and the strategy filters or weighs the offers and takes the lowest. The gold at hand is
 * not considered here, so the caller compares the price itself.
 */
#include "app/AutoplayStrategy.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/Building.hpp"
#include "buildings/Tower.hpp"

namespace app {

const char* StrategyName(Strategy s) {
    switch (s) {
        case Strategy::Greedy:
            return "greedy";
        case Strategy::Barracks:
            return "barracks";
        case Strategy::Towers:
            return "towers";
        case Strategy::Single:
            return "single";
    }
    return "?";
}

// Matches the exact lower-case names StrategyName gives; a strategy left out of kStrategies could
// not be chosen by name.
std::optional<Strategy> ParseStrategy(std::string_view name) {
    for (Strategy s : kStrategies)
        if (name == StrategyName(s)) return s;
    return std::nullopt;
}

namespace {

std::optional<Purchase> OfferOf(game::Building* b) {
    if (!b) return std::nullopt;
    // An ordered site stays "building" until it opens, and for good after.
    if (!b->GetIsOpen())
        return b->GetIsBuilding() ? std::nullopt
                                  : std::optional<Purchase>(Purchase{b, false, b->GetPriceOpen()});
    if (b->IsMaxLvl()) return std::nullopt;
    return Purchase{b, true, b->PriceUpgrade()};
}

template <class Keep>
std::optional<Purchase> Cheapest(const std::vector<game::Building*>& sites, Keep keep) {
    std::optional<Purchase> best;
    for (game::Building* b : sites) {
        if (!b || !keep(*b)) continue;
        auto offer = OfferOf(b);
        // The strict comparison keeps the earlier site on a tie: prices 50, 30, 30 give the second
        // site.
        if (offer && (!best || offer->price < best->price)) best = offer;
    }
    return best;
}

bool IsBarrack(const game::Building& b) {
    return dynamic_cast<const game::Barrack*>(&b) != nullptr;
}

}  // namespace

std::optional<Purchase> NextPurchase(Strategy s, const std::vector<game::Building*>& sites) {
    auto any = [](const game::Building&) { return true; };
    switch (s) {
        case Strategy::Greedy:
            return Cheapest(sites, any);
        case Strategy::Barracks:
            return Cheapest(sites, IsBarrack);
        case Strategy::Towers: {
            // Warriors are what takes the castle: the first barrack comes before the towers,
            // and after it a tower offer counts at half its price.
            const game::Building* first = nullptr;
            // The lowest id decides, so the order of the list does not matter.
            for (game::Building* b : sites)
                if (b && IsBarrack(*b) && (!first || b->GetId() < first->GetId())) first = b;
            // While this barrack is under construction it offers nothing, so the strategy waits
            // and buys no tower meanwhile.
            if (first && !first->GetIsOpen())
                return Cheapest(sites, [first](const game::Building& b) { return &b == first; });
            std::optional<Purchase> best;
            int64_t bestWeight = 0;
            for (game::Building* b : sites) {
                // A null site gives no offer, so *b below is reached only for a real one.
                auto offer = OfferOf(b);
                if (!offer) continue;
                // A tower at 150 weighs 75 and beats a barrack at 80. The weight only ranks; the
                // returned offer keeps its full price.
                const int64_t weight = IsBarrack(*b) ? offer->price : offer->price / 2;
                if (!best || weight < bestWeight) best = offer, bestWeight = weight;
            }
            return best;
        }
        case Strategy::Single: {
            const game::Building* first = nullptr;
            for (game::Building* b : sites)
                if (b && IsBarrack(*b) && (!first || b->GetId() < first->GetId())) first = b;
            // Without a barrack, first stays null and matches no site, so nothing is wanted.
            return Cheapest(sites, [first](const game::Building& b) { return &b == first; });
        }
    }
    return std::nullopt;
}

}  // namespace app

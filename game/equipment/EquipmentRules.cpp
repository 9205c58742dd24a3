/*
 * Holds the arithmetic of equipment: reward by level, bonuses by rarity, the price of a level up
 * and the totals of what is worn. The functions work only on their arguments and read neither the
 * store nor the scene, so callers look up rarity and level first. SumBonuses applies
 * ItemGlobalReward and UnlockedAbilities to each worn item.
 */
#include "equipment/EquipmentRules.hpp"

#include <algorithm>
#include <cmath>

#include "port/FloatChars.hpp"

namespace game {

float ItemGlobalReward(const EquipmentViewData& view, int level) {
    level = std::clamp(level, 0, kMaxItemLevel);
    const float min = view.MinPrecentGlobalReward, max = view.MaxPrecentGlobalReward;
    if (level == 0) return min;
    const float step = (max - min) / 10.0f;
    // With min 2 and max 12 the step is 1: level 0 gives 2, level 1 already gives 4, and level 9
    // gives 12.
    return min + step * float(level + 1);
}

std::vector<Abilities> UnlockedAbilities(const EquipmentData& entry, RarityEquipment rarity) {
    std::vector<Abilities> out;
    for (size_t k = 0; k < entry.AbilitiesList.size(); ++k)
        if (int(k) < int(rarity)) out.push_back(entry.AbilitiesList[k]);
    return out;
}

int LevelUpPrice(int initPrice, int level) {
    int price = initPrice;
    for (int i = 0; i < level; ++i) {
        const float growth = float(price) * 30.0f / 100.0f;
        // Each rounded price feeds the next round, so a single power of 1.3 would give other
        // results: 10 grows by 3 to 13, then by 3.9, rounded up to 4, to 17.
        price += int(std::ceil(growth));
    }
    return price;
}

RarityEquipment MergedRarity(RarityEquipment rarity) {
    // The test keeps the cast from producing a value past the last rarity.
    return rarity >= RarityEquipment::legendary ? RarityEquipment::legendary
                                                : RarityEquipment(int(rarity) + 1);
}

BonusSum SumBonuses(const EquipmentCatalogue& catalogue, const std::vector<WornItem>& worn) {
    BonusSum sum;
    for (const WornItem& item : worn) {
        const EquipmentData* entry = catalogue.Entry(item.id);
        if (!entry) continue;
        sum.globalReward += ItemGlobalReward(catalogue.View(item.rarity), item.level);
        for (Abilities& a : UnlockedAbilities(*entry, item.rarity))
            sum.abilities.push_back(std::move(a));
    }
    return sum;
}

std::string PrecentText(float precent) {
    char buffer[32];
    // to_chars ignores the locale and gives the shortest text that reads back as the same float.
    const auto result =
        port::ToChars(buffer, buffer + sizeof buffer, precent, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the end of the text is taken from result.ptr.
    return "+" + std::string(buffer, result.ptr) + "%";
}

}  // namespace game

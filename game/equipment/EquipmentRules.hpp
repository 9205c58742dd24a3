#pragma once

#include <string>
#include <vector>

#include "equipment/Equipment.hpp"

namespace game {

// Stored item levels run 0 to 9 and show as 1 to 10.
constexpr int kMaxItemLevel = 9;

// The global reward percentage of one item at stored level `level` (clamped to 0..9): Min at 0,
// Min + (Max − Min) / 10 × (level + 1) above, in floats in that order, so 9 gives Max.
float ItemGlobalReward(const EquipmentViewData& view, int level);

// The bonuses an item of `rarity` takes from its entry: bonus k while k < rarity value.
std::vector<Abilities> UnlockedAbilities(const EquipmentData& entry, RarityEquipment rarity);

// The gem price of the level up from stored level `level`: the first price grown by 30 %
// (rounded up, in floats) once per level.
int LevelUpPrice(int initPrice, int level);

// One rarity up; legendary stays legendary.
RarityEquipment MergedRarity(RarityEquipment rarity);

// One worn item as the bonus sum reads it.
struct WornItem {
    int id = 0;
    RarityEquipment rarity = RarityEquipment::common;
    int level = 0;
};

struct BonusSum {
    std::vector<Abilities> abilities;  // every unlocked bonus of every worn item, in slot order
    float globalReward = 0;
};

// Entries the catalogue does not hold add nothing.
BonusSum SumBonuses(const EquipmentCatalogue& catalogue, const std::vector<WornItem>& worn);

// "+5%", "+2.5%": the shortest decimal text, always with a point whatever the language.
std::string PrecentText(float precent);

}  // namespace game

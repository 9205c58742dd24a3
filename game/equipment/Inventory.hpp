#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "equipment/Equipment.hpp"

namespace game {

class Saves;

// The inventory as the save store records it: per catalogue id a count of items, per item its
// rarity and level under its unique id "{id}_{serial}".
class Inventory {
  public:
    explicit Inventory(Saves& saves) : saves_(saves) {}

    static std::string UniqueId(int id, int serial);
    static std::string CountKey(int id);
    static std::string RarityKey(const std::string& uniqueId);
    static std::string LevelKey(const std::string& uniqueId);
    static std::string SlotKey(int slot);
    // (catalogue id, serial) of "{id}_{serial}"; null for any other text.
    static std::optional<std::pair<int, int>> ParseUniqueId(const std::string& uniqueId);

    int Count(int id) const;
    // Null when the key holds none of the five names (such an item is skipped).
    std::optional<RarityEquipment> Rarity(const std::string& uniqueId) const;
    int Level(const std::string& uniqueId) const;

    // Stores one more item of catalogue entry `id` with rarity `rarity`; returns its unique id.
    // The rarity is written before the count, in one batch, so a process killed at any point
    // leaves either no new item or a whole one, never a counted item without a rarity.
    std::string Add(int id, RarityEquipment rarity);

    // Merges items `serials` of entry `id` (three different serials of one rarity) into one item
    // of the next rarity at level 0 (legendary stays legendary). The other items of the entry
    // are renumbered 0.. in serial order, keeping their rarity, level and the slot that wears
    // them; the new item takes the next serial; a slot of `slots` that wore a material is freed.
    // Everything is one batch: a process killed at any write leaves either the three old items
    // or the new one. Returns the new item's unique id, or the empty text (and writes nothing)
    // when the items cannot be merged.
    std::string Merge(int id, const std::array<int, 3>& serials, const std::vector<int>& slots);

  private:
    Saves& saves_;
};

}  // namespace game

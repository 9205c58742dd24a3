#pragma once

#include <optional>
#include <string>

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

    int Count(int id) const;
    // Null when the key holds none of the five names (such an item is skipped).
    std::optional<RarityEquipment> Rarity(const std::string& uniqueId) const;
    int Level(const std::string& uniqueId) const;

    // Stores one more item of catalogue entry `id` with rarity `rarity`; returns its unique id.
    // The rarity is written before the count, in one batch, so a process killed at any point
    // leaves either no new item or a whole one, never a counted item without a rarity.
    std::string Add(int id, RarityEquipment rarity);

  private:
    Saves& saves_;
};

}  // namespace game

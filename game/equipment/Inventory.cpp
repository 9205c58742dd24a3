#include "equipment/Inventory.hpp"

#include "foundation/Saves.hpp"

namespace game {

std::string Inventory::UniqueId(int id, int serial) {
    return std::to_string(id) + "_" + std::to_string(serial);
}

std::string Inventory::CountKey(int id) {
    return "equipment_item_id_" + std::to_string(id) + "_count";
}

std::string Inventory::RarityKey(const std::string& uniqueId) {
    return "equipment_item_id_" + uniqueId + "_rare";
}

std::string Inventory::LevelKey(const std::string& uniqueId) {
    return "equipment_item_id_" + uniqueId + "_level";
}

int Inventory::Count(int id) const {
    return saves_.GetInt(CountKey(id));
}

std::optional<RarityEquipment> Inventory::Rarity(const std::string& uniqueId) const {
    return ParseRarity(saves_.GetString(RarityKey(uniqueId)));
}

int Inventory::Level(const std::string& uniqueId) const {
    return saves_.GetInt(LevelKey(uniqueId));
}

std::string Inventory::Add(int id, RarityEquipment rarity) {
    const int n = Count(id);
    const std::string uniqueId = UniqueId(id, n);
    auto batch = saves_.Batch();
    saves_.AddString(RarityKey(uniqueId), RarityName(rarity));
    saves_.AddInt(CountKey(id), n + 1);
    return uniqueId;
}

}  // namespace game

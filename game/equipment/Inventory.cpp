/*
 * Keeps the owned items as plain keys in the save store and combines three of them into one. For
 * each entry the serials run from 0 to count - 1 without gaps, so the count is also the next free
 * serial. Adding writes at that serial, while merging removes three items and closes the gaps by
 * rewriting the rest. Merging reads all it needs before its first write, because the new records
 * go over the old keys.
 */
#include "equipment/Inventory.hpp"

#include <algorithm>
#include <charconv>

#include "engine/Debug.hpp"
#include "equipment/EquipmentRules.hpp"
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

std::string Inventory::SlotKey(int slot) {
    return "equipment_slot_" + std::to_string(slot);
}

// Splits at the first underscore: "12_3" gives (12, 3), while "12_", "12_03" and "12_3_4" give
// null.
std::optional<std::pair<int, int>> Inventory::ParseUniqueId(const std::string& uniqueId) {
    const size_t cut = uniqueId.find('_');
    if (cut == std::string::npos) return std::nullopt;
    auto number = [](std::string_view text) -> std::optional<int> {
        // Decimal without sign or leading zeros, as UniqueId writes it.
        if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
        int v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars stops quietly at the first character that is not a digit, so the end is
        // compared too; a number too large for int sets ec.
        if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
        return v;
    };
    const std::string_view all(uniqueId);
    const auto id = number(all.substr(0, cut)), serial = number(all.substr(cut + 1));
    if (!id || !serial) return std::nullopt;
    return std::make_pair(*id, *serial);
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
    // With two items stored, serials 0 and 1 are taken, so the new one gets 2 and the count
    // becomes 3.
    const std::string uniqueId = UniqueId(id, n);
    auto batch = saves_.Batch();
    saves_.AddString(RarityKey(uniqueId), RarityName(rarity));
    saves_.AddInt(CountKey(id), n + 1);
    return uniqueId;
}

std::string Inventory::Merge(int id, const std::array<int, 3>& serials,
                             const std::vector<int>& slots) {
    const int count = Count(id);
    auto refuse = [&](const std::string& why) {
        engine::Debug::LogWarning("cannot merge items of " + std::to_string(id) + ": " + why);
        return std::string();
    };
    std::array<int, 3> materials = serials;
    // Once sorted, the two ends are enough for the range check, and equal serials stand next to
    // each other.
    std::sort(materials.begin(), materials.end());
    if (materials[0] < 0 || materials[2] >= count)
        return refuse("a serial is not among the " + std::to_string(count) + " stored");
    if (materials[0] == materials[1] || materials[1] == materials[2])
        return refuse("the three items must be different");
    // The first material sets the rarity, and an unreadable one among the other two differs from
    // it and is refused as well.
    const auto rarity = Rarity(UniqueId(id, materials[0]));
    if (!rarity) return refuse("an item has no readable rarity");
    for (int serial : materials)
        if (Rarity(UniqueId(id, serial)) != rarity) return refuse("the rarities differ");

    struct Kept {
        int serial;
        RarityEquipment rarity;
        int level;
    };
    // A snapshot in serial order. With five items and materials 0, 2 and 3, it holds the old
    // serials 1 and 4, which become 0 and 1.
    std::vector<Kept> kept;
    for (int serial = 0; serial < count; ++serial) {
        if (std::find(materials.begin(), materials.end(), serial) != materials.end()) continue;
        const std::string uid = UniqueId(id, serial);
        // An unreadable rarity among the rest is kept as common rather than dropped.
        kept.push_back({serial, Rarity(uid).value_or(RarityEquipment::common), Level(uid)});
    }
    std::vector<std::pair<int, std::string>> worn;  // slot number, unique id worn there
    for (int slot : slots) worn.emplace_back(slot, saves_.GetString(SlotKey(slot)));

    // Opened only after every check has passed and all old values are read, so a refusal writes
    // nothing.
    auto batch = saves_.Batch();
    for (size_t j = 0; j < kept.size(); ++j) {
        const std::string uid = UniqueId(id, int(j));
        saves_.AddString(RarityKey(uid), RarityName(kept[j].rarity));
        saves_.AddInt(LevelKey(uid), kept[j].level);
    }
    // The new item follows the kept ones: in the example it gets serial 2.
    const int k = int(kept.size());
    const std::string made = UniqueId(id, k);
    saves_.AddString(RarityKey(made), RarityName(MergedRarity(*rarity)));
    saves_.AddInt(LevelKey(made), 0);
    // Serials 3 and 4 of the example are now past the end. Their level keys must go too, since Add
    // writes no level and a later item with that serial would take over the old one.
    for (int serial = k + 1; serial < count; ++serial) {
        saves_.RemoveSave(RarityKey(UniqueId(id, serial)));
        saves_.RemoveSave(LevelKey(UniqueId(id, serial)));
    }
    saves_.AddInt(CountKey(id), k + 1);
    // The ids worn are still the old ones. In the example, a slot with serial 4 is rewritten to
    // serial 1, and one with serial 2 gets the empty text; empty slots and other entries are
    // passed over.
    for (const auto& [slot, uid] : worn) {
        const auto parsed = ParseUniqueId(uid);
        if (!parsed || parsed->first != id) continue;
        std::string now;  // a material's slot is freed
        for (size_t j = 0; j < kept.size(); ++j)
            if (kept[j].serial == parsed->second) now = UniqueId(id, int(j));
        if (now != uid) saves_.AddString(SlotKey(slot), now);
    }
    return made;
}

}  // namespace game

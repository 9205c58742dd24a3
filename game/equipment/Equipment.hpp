#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/ui/EnumCodec.hpp"
#include "equipment/Probability.hpp"

namespace engine {
class Engine;
}

namespace game {

enum class TypeEquipment { arm_1 = 0, arm_2 = 1, body = 2, hat = 3 };
enum class RarityEquipment { common = 0, uncommon = 1, rare = 2, epic = 3, legendary = 4 };
constexpr int kRarityCount = 5;
constexpr int kTypeCount = 4;

}  // namespace game

// Authored fields of these types are written by name ("hat", "rare").
namespace engine {
RR_ENUM_NAMES(game::TypeEquipment, "arm_1", "arm_2", "body", "hat");
RR_ENUM_NAMES(game::RarityEquipment, "common", "uncommon", "rare", "epic", "legendary");
}  // namespace engine

namespace game {

// The names are also the texts stored in the save store.
std::string_view TypeName(TypeEquipment type);
std::string_view RarityName(RarityEquipment rarity);
// Null for a text that is none of the names.
std::optional<TypeEquipment> ParseType(std::string_view name);
std::optional<RarityEquipment> ParseRarity(std::string_view name);

// One bonus kind of the catalogue; `Id` picks the percentage it adds to.
struct AbilitiesData {
    int Id = 0;
    std::string KeyName;
    std::string Key;
    void Serialize(engine::Archive& a) {
        a("Id", Id);
        a("KeyName", KeyName);
        a("Key", Key);
    }
};

// One granted bonus: its kind and percent points.
struct Abilities {
    struct AbilitiesData AbilitiesData;
    float Precent = 0;
    void Serialize(engine::Archive& a) {
        a("AbilitiesData", AbilitiesData);
        a("Precent", Precent);
    }
};

// One catalogue entry; its position in the catalogue is its id.
struct EquipmentData {
    std::string Name;     // localization key of the display name
    std::string NameKey;  // the name analytics events carry
    std::string Icon;     // picture name
    int OpenLevel = 0;    // first "current_level" whose chests may yield it
    std::string NameSkin;
    RarityEquipment Rarity = RarityEquipment::common;
    TypeEquipment Type = TypeEquipment::arm_1;
    std::vector<Abilities> AbilitiesList;  // bonus k unlocks above rarity value k; at most four
};

struct EquipmentViewData {
    RarityEquipment Rarity = RarityEquipment::common;
    std::string Background;  // tile background picture
    std::string RarePanel;
    std::string RarePanelTextColor;  // "#rrggbbaa"
    float MinPrecentGlobalReward = 0;
    float MaxPrecentGlobalReward = 0;
    float Chance = 0;  // drop weight of entries of this rarity in chests
};

struct EquipmentInfoViewData {
    RarityEquipment Rarity = RarityEquipment::common;
    std::string Background;
    std::string RarityColor;
};

// The equipment catalogue with the view data of every rarity, read once from
// content/equipment/Catalogue.json. Every screen that shows equipment holds this same catalogue,
// so ids mean the same everywhere.
class EquipmentCatalogue {
  public:
    static constexpr const char* kPath = "equipment/Catalogue";

    // Throws engine::ContentError naming the file, the entry and the field on bad data: an
    // unknown rarity or type name, a repeated entry, view data that are not five rows in rarity
    // order, a percentage or weight out of range, or a catalogue whose first level's free chest
    // could draw nothing.
    static EquipmentCatalogue Parse(const engine::Json& json, const std::string& file);
    // The engine's catalogue, parsed on first use and kept for the engine's life.
    static const EquipmentCatalogue& Load(engine::Engine& engine);

    const std::vector<EquipmentData>& Entries() const { return entries_; }
    const EquipmentData* Entry(int id) const {
        return id >= 0 && size_t(id) < entries_.size() ? &entries_[size_t(id)] : nullptr;
    }
    const EquipmentViewData& View(RarityEquipment r) const { return views_[size_t(r)]; }
    const EquipmentInfoViewData& InfoView(RarityEquipment r) const { return infoViews_[size_t(r)]; }
    const std::vector<AbilitiesData>& Kinds() const { return kinds_; }

  private:
    std::vector<AbilitiesData> kinds_;
    std::vector<EquipmentData> entries_;
    std::array<EquipmentViewData, kRarityCount> views_;
    std::array<EquipmentInfoViewData, kRarityCount> infoViews_;
};

// A chest's drop table at stored level `level` up to rarity value `indexRarity`: the id of every
// entry open at that level, with its rarity's Chance as weight, in catalogue order. Legendary
// entries never drop.
ProbabilityMap DropTable(const EquipmentCatalogue& catalogue, int level, int indexRarity);

}  // namespace game

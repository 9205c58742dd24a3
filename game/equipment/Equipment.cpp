/*
 * Turns the catalogue JSON into checked equipment data and builds chest drop tables from it. Load
 * reads the file once per engine and passes it to Parse, which reads bonus kinds first, then the
 * rarity rows, then the entries that refer to both. Bad data ends the parse with a ContentError,
 * so callers get a complete catalogue or none. Ids are positions in the entry list, and DropTable
 * pairs those ids with the Chance of their rarity.
 */
#include "equipment/Equipment.hpp"

#include <cmath>
#include <map>
#include <memory>

#include "engine/Engine.hpp"

namespace game {

namespace {

// The position of a name is its enum value, so this order must follow TypeEquipment.
constexpr std::array<std::string_view, kTypeCount> kTypeNames = {"arm_1", "arm_2", "body", "hat"};
constexpr std::array<std::string_view, kRarityCount> kRarityNames = {"common", "uncommon", "rare",
                                                                     "epic", "legendary"};
// Bonus k of an entry unlocks above rarity value k, so no rarity reaches a fifth.
constexpr size_t kMaxBonuses = 4;
// Bonus kinds 0..6 feed the equipment bonuses; percentages beyond this are authoring slips.
constexpr float kMaxPrecent = 1000;

using engine::ContentError;
using engine::Json;

// Wraps one JSON object so that a failed read names the file, the object and the field. It keeps
// references to the node and the file name, so both must outlive it; the object name is its own
// copy.
class Reader {
  public:
    Reader(const Json& node, const std::string& file, std::string object)
        : node_(node), file_(file), object_(std::move(object)) {
        if (!node_.is_object()) Fail("", "expected an object");
    }
    // Does not return, which is why the readers below use their value straight after a failed
    // check would have thrown.
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw ContentError(file_, object_, field, problem);
    }
    const Json& Field(const char* name) const {
        auto it = node_.find(name);
        if (it == node_.end()) Fail(name, "is missing");
        return *it;
    }
    // With `required` false a missing field reads as empty text, but a field that is present with
    // another type still fails.
    std::string Text(const char* name, bool required = true) const {
        if (!required && !node_.contains(name)) return {};
        const Json& v = Field(name);
        if (!v.is_string()) Fail(name, "expected text");
        return v.get<std::string>();
    }
    // Both bounds are allowed. The range is checked on the double, before narrowing: 1000.00001
    // would round to 1000 as a float, yet it fails a maximum of 1000.
    float Number(const char* name, float min, float max) const {
        const Json& v = Field(name);
        if (!v.is_number()) Fail(name, "expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < min || d > max)
            Fail(name, "must be from " + Shortest(min) + " to " + Shortest(max));
        return float(d);
    }
    // A number written as 3.0 is refused, since JSON parsing keeps it as floating point. The range
    // is checked in 64 bits, so 5000000000 is reported as out of range instead of wrapping in the
    // cast to int.
    int Whole(const char* name, int min, int max) const {
        const Json& v = Field(name);
        if (!v.is_number_integer()) Fail(name, "expected a whole number");
        const int64_t i = v.get<int64_t>();
        if (i < min || i > max)
            Fail(name, "must be from " + std::to_string(min) + " to " + std::to_string(max));
        return int(i);
    }
    RarityEquipment Rarity(const char* name) const {
        const std::string text = Text(name);
        auto r = ParseRarity(text);
        if (!r)
            Fail(name,
                 "\"" + text + "\" is not a rarity (common, uncommon, rare, epic, legendary)");
        return *r;
    }
    TypeEquipment Type(const char* name) const {
        const std::string text = Text(name);
        auto t = ParseType(text);
        if (!t) Fail(name, "\"" + text + "\" is not an equipment type (arm_1, arm_2, body, hat)");
        return *t;
    }
    const Json& Array(const char* name) const {
        const Json& v = Field(name);
        if (!v.is_array()) Fail(name, "expected an array");
        return v;
    }

  private:
    static std::string Shortest(float v) { return Json(engine::ShortestDouble(v)).dump(); }
    const Json& node_;
    const std::string& file_;
    std::string object_;
};

// Returns the index of the matching name as the enum value: "body" is at index 2, so it gives
// TypeEquipment::body. The match is exact, including case.
template <class Enum, size_t N>
std::optional<Enum> Parse(const std::array<std::string_view, N>& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return Enum(i);
    return std::nullopt;
}

}  // namespace

// A value outside the enum gives an empty name; a negative one becomes a huge index in the cast
// and fails the same test.
std::string_view TypeName(TypeEquipment type) {
    const auto i = size_t(type);
    return i < kTypeNames.size() ? kTypeNames[i] : std::string_view();
}

std::string_view RarityName(RarityEquipment rarity) {
    const auto i = size_t(rarity);
    return i < kRarityNames.size() ? kRarityNames[i] : std::string_view();
}

std::optional<TypeEquipment> ParseType(std::string_view name) {
    return Parse<TypeEquipment>(kTypeNames, name);
}

std::optional<RarityEquipment> ParseRarity(std::string_view name) {
    return Parse<RarityEquipment>(kRarityNames, name);
}

// Fills a local catalogue that is returned only at the end, so a throw part way leaves nothing
// half read. The bonus kinds must come before the entries, which look them up by key, and the
// rarity rows before the final check, which reads their Chance.
EquipmentCatalogue EquipmentCatalogue::Parse(const Json& json, const std::string& file) {
    EquipmentCatalogue c;
    const Reader top(json, file, "catalogue");

    const Json& kinds = top.Array("bonusKinds");
    std::map<std::string, size_t> kindByKey;
    for (const Json& k : kinds) {
        // The list size before the push is the index of the row being read, so the third row
        // reports itself as bonusKinds[2].
        const Reader r(k, file, "bonusKinds[" + std::to_string(c.kinds_.size()) + "]");
        AbilitiesData d;
        d.Key = r.Text("Key");
        d.KeyName = r.Text("KeyName");
        d.Id = r.Whole("Id", 0, 6);
        // The map keeps the position the kind is about to take, so this must run before the push
        // below.
        if (!kindByKey.emplace(d.Key, c.kinds_.size()).second)
            r.Fail("Key", "\"" + d.Key + "\" names a bonus kind already listed");
        c.kinds_.push_back(std::move(d));
    }

    // Shared by both rarity tables: checks the row count and order, then lets `read` fill the row
    // at index i.
    auto views = [&](const char* field, auto&& read) {
        const Json& rows = top.Array(field);
        // Must pass before any row is read, because `read` writes to index i of a fixed array of
        // five.
        if (rows.size() != kRarityCount)
            top.Fail(field, "needs five rows, one per rarity in order; it has " +
                                std::to_string(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const Reader r(rows[i], file, std::string(field) + "[" + std::to_string(i) + "]");
            const RarityEquipment rarity = r.Rarity("Rarity");
            // View and InfoView index by rarity value, so a misplaced row would give a rarity
            // another one's look and Chance. A row 2 that says "epic", value 3, fails here.
            if (size_t(rarity) != i)
                r.Fail("Rarity", "row " + std::to_string(i) + " must describe \"" +
                                     std::string(RarityName(RarityEquipment(i))) + "\"");
            read(r, rarity, i);
        }
    };
    views("views", [&](const Reader& r, RarityEquipment rarity, size_t i) {
        EquipmentViewData& v = c.views_[i];
        v.Rarity = rarity;
        v.Background = r.Text("Background");
        v.RarePanel = r.Text("RarePanel");
        v.RarePanelTextColor = r.Text("RarePanelTextColor");
        v.MinPrecentGlobalReward = r.Number("MinPrecentGlobalReward", 0, kMaxPrecent);
        v.MaxPrecentGlobalReward = r.Number("MaxPrecentGlobalReward", 0, kMaxPrecent);
        // Equal bounds are accepted; only a reversed range fails.
        if (v.MaxPrecentGlobalReward < v.MinPrecentGlobalReward)
            r.Fail("MaxPrecentGlobalReward", "must not be below MinPrecentGlobalReward");
        v.Chance = r.Number("Chance", 0, 1e6f);
    });
    views("infoViews", [&](const Reader& r, RarityEquipment rarity, size_t i) {
        EquipmentInfoViewData& v = c.infoViews_[i];
        v.Rarity = rarity;
        v.Background = r.Text("Background");
        v.RarityColor = r.Text("RarityColor");
    });

    const Json& entries = top.Array("entries");
    std::map<std::string, size_t> entryByName;
    for (const Json& e : entries) {
        const std::string where = "entries[" + std::to_string(c.entries_.size()) + "]";
        // Errors name the entry by its NameKey when that is readable text, otherwise by position.
        // The type tests come first because the lookup is valid only on an object that has the
        // key.
        const Reader r(e, file,
                       e.is_object() && e.contains("NameKey") && e["NameKey"].is_string()
                           ? e["NameKey"].get<std::string>()
                           : where);
        EquipmentData d;
        d.Name = r.Text("Name");
        d.NameKey = r.Text("NameKey");
        d.Icon = r.Text("Icon");
        d.NameSkin = r.Text("NameSkin");
        d.OpenLevel = r.Whole("OpenLevel", 0, 10000);
        d.Rarity = r.Rarity("RarityEquipment");
        d.Type = r.Type("TypeEquipment");
        const Json& bonuses = r.Array("Abilities");
        if (bonuses.size() > kMaxBonuses) r.Fail("Abilities", "at most four bonuses are ever used");
        for (size_t i = 0; i < bonuses.size(); ++i) {
            const Reader b(bonuses[i], file, d.NameKey + ".Abilities[" + std::to_string(i) + "]");
            const std::string kind = b.Text("AbilitiesData");
            auto it = kindByKey.find(kind);
            if (it == kindByKey.end())
                b.Fail("AbilitiesData", "\"" + kind + "\" is not a bonus kind of bonusKinds");
            // The kind is copied into the bonus, so an entry can be read without going back to the
            // kinds list.
            d.AbilitiesList.push_back({c.kinds_[it->second], b.Number("Precent", 0, kMaxPrecent)});
        }
        if (!entryByName.emplace(d.NameKey, c.entries_.size()).second)
            r.Fail("NameKey", "\"" + d.NameKey +
                                  "\" is listed twice; entry ids are positions, so a "
                                  "copy would be a second item of the same piece");
        c.entries_.push_back(std::move(d));
    }

    // The free chest of the first level draws common and uncommon entries open at level 0; a
    // catalogue that gives it nothing to draw is a chest that cannot open.
    bool firstChestDraws = false;
    // Mirrors DropTable for level 0 and rarity value 1, with one more condition: the Chance must
    // be above 0, since DropTable also lists entries of weight 0.
    for (const EquipmentData& d : c.entries_)
        if (d.OpenLevel == 0 && d.Rarity <= RarityEquipment::uncommon &&
            c.views_[size_t(d.Rarity)].Chance > 0)
            firstChestDraws = true;
    if (!firstChestDraws)
        top.Fail("entries",
                 "the drop table of the first level is empty: no common or uncommon "
                 "entry opens at level 0 with a Chance above 0");
    return c;
}

// The first call parses and later calls return the same object, so the reference can be held. If
// parsing throws, nothing is stored and the next call tries again.
const EquipmentCatalogue& EquipmentCatalogue::Load(engine::Engine& engine) {
    struct Kept {
        std::unique_ptr<EquipmentCatalogue> catalogue;
    };
    Kept& kept = engine.LazyInstance<Kept>();
    if (!kept.catalogue) {
        // The extension is added for error messages only; LoadJson gets the path without it.
        const std::string file = std::string(kPath) + ".json";
        kept.catalogue =
            std::make_unique<EquipmentCatalogue>(Parse(engine.resources.LoadJson(kPath), file));
    }
    return *kept.catalogue;
}

// Weights belong to entries and are not shared within a rarity: three open common entries with a
// Chance of 50 put 150 into the table. At level 3 an entry with OpenLevel 3 is in and one with 4
// is out. The table is empty when nothing qualifies.
ProbabilityMap DropTable(const EquipmentCatalogue& catalogue, int level, int indexRarity) {
    ProbabilityMap table;
    const auto& entries = catalogue.Entries();
    for (size_t id = 0; id < entries.size(); ++id) {
        const EquipmentData& e = entries[id];
        // Legendary is tested on its own because an `indexRarity` of 4 would otherwise let it
        // through.
        if (e.OpenLevel > level || int(e.Rarity) > indexRarity ||
            e.Rarity == RarityEquipment::legendary)
            continue;
        table.emplace_back(int(id), catalogue.View(e.Rarity).Chance);
    }
    return table;
}

}  // namespace game

/*
 * Checks the equipment data and the code that draws and stores items. The shipped catalogue is
 * tested for completeness, and damaged copies of it must be refused with an exact message. From
 * the catalogue, DropTable makes a weighted map for a level and a rarity limit, Probability picks
 * an entry id from it, and Entry turns the id back into data. Inventory then writes an owned item
 * into Saves under keys built from that id. The weighted pick is also tested alone with fixed
 * inputs, so a failure in the chest test can be told apart from a fault in the walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "GameFixture.hpp"
#include "engine/Localization.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Random.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/Saves.hpp"

namespace {

using engine::Json;
using game::EquipmentCatalogue;
using game::RarityEquipment;

class EquipmentTest : public GameFixture {
  protected:
    // The chest test makes 6 tables of 20000 draws each, so 120000 draws would otherwise be
    // echoed.
    void SetUp() override {
        GameFixture::SetUp();
        engine->log.echoToStderr = false;  // the draw logs every step
    }
    const EquipmentCatalogue& Shipped() { return EquipmentCatalogue::Load(*engine); }
    // Returns by value, so a test can damage its copy without changing what the next call or
    // another case sees.
    Json ShippedJson() { return engine->resources.LoadJson(EquipmentCatalogue::kPath); }
};

TEST_F(EquipmentTest, ShippedCatalogueHasEveryTypeInEveryRarityOpeningOverTheFirstLevels) {
    const EquipmentCatalogue& c = Shipped();
    // A set of pairs drops repeats, so reaching types times rarities in size means each
    // combination occurs at least once; several entries may share one.
    std::set<std::pair<int, int>> typeAndRarity;
    std::set<int> openLevels;
    for (const auto& e : c.Entries()) {
        typeAndRarity.emplace(int(e.Type), int(e.Rarity));
        openLevels.insert(e.OpenLevel);
        EXPECT_LE(e.AbilitiesList.size(), 4u) << e.NameKey;
        for (const auto& a : e.AbilitiesList) EXPECT_GT(a.Precent, 0) << e.NameKey;
    }
    EXPECT_EQ(typeAndRarity.size(), size_t(game::kTypeCount * game::kRarityCount));
    EXPECT_EQ(openLevels, (std::set<int>{0, 1, 2}));
    for (int r = 0; r < game::kRarityCount; ++r) {
        // The rows are looked up by rarity, so each must carry the rarity of its own position.
        EXPECT_EQ(int(c.View(RarityEquipment(r)).Rarity), r);
        EXPECT_EQ(int(c.InfoView(RarityEquipment(r)).Rarity), r);
    }
    // Every name the screens show has a text in both languages.
    engine::Localization table(*engine);
    table.LoadTable("Localization");
    std::vector<std::string> keys;
    // Name is the key into the text table, while NameKey identifies the entry in the catalogue and
    // in error messages.
    for (const auto& e : c.Entries()) keys.push_back(e.Name);
    for (const auto& k : c.Kinds()) keys.push_back(k.KeyName);
    for (const std::string language : {"English", "Russian"}) {
        // Stops the test on failure, because the lookups below would otherwise run against the
        // wrong language.
        ASSERT_TRUE(table.SetLanguage(language));
        for (const auto& key : keys) {
            EXPECT_TRUE(table.HasKey(key)) << key;
            // A text equal to its own key is treated as untranslated.
            EXPECT_NE(table.Get(key), key) << key << " in " << language;
        }
    }
    // The skin an item puts on the commander is one his skeleton has, for the slot it is worn in.
    const Json& skins = engine->resources.LoadJson("animations/skeletons/Commander")["skins"];
    for (const auto& e : c.Entries()) {
        EXPECT_TRUE(skins.contains(e.NameSkin)) << e.NameKey << ": " << e.NameSkin;
        const std::string slot(e.Type == game::TypeEquipment::body  ? "body"
                               : e.Type == game::TypeEquipment::hat ? "hat"
                                                                    : game::TypeName(e.Type));
        // rfind from position 0 can match only at the start, so this means "begins with". A hat's
        // skin, for instance, must begin with "hat_".
        EXPECT_EQ(e.NameSkin.rfind(slot + "_", 0), 0u) << e.NameKey << ": " << e.NameSkin;
    }
    // Rarer is scarcer.
    for (int r = 1; r < game::kRarityCount; ++r)
        EXPECT_LT(c.View(RarityEquipment(r)).Chance, c.View(RarityEquipment(r - 1)).Chance);
}

// Each case damages one fresh copy of the shipped data and expects Parse to throw. The expected
// text is only a part of the message, which leaves the wording around it free to change.
TEST_F(EquipmentTest, CatalogueFaultsFailWithOneErrorNamingFileEntryAndField) {
    struct Fault {
        std::function<void(Json&)> damage;
        std::string expected;
    };
    const std::vector<Fault> faults = {
        {[](Json& j) { j["entries"][2]["RarityEquipment"] = "mythic"; },
         R"(object "leather_vest": field "RarityEquipment": "mythic" is not a rarity)"},
        {[](Json& j) { j["entries"][1]["TypeEquipment"] = "boots"; },
         R"(object "wood_club": field "TypeEquipment": "boots" is not an equipment type)"},
        {[](Json& j) { j["entries"].push_back(j["entries"][3]); },
         R"(object "straw_hat": field "NameKey": "straw_hat" is listed twice)"},
        {[](Json& j) { j["views"].erase(4); },
         R"(object "catalogue": field "views": needs five rows)"},
        {[](Json& j) { std::swap(j["views"][1], j["views"][2]); },
         R"(object "views[1]": field "Rarity": row 1 must describe "uncommon")"},
        {[](Json& j) { j["infoViews"][0]["Rarity"] = "shiny"; },
         R"(object "infoViews[0]": field "Rarity": "shiny" is not a rarity)"},
        {[](Json& j) {
             // Nothing opens at level 0 any more, so the first chest would have nothing to give.
             for (auto& e : j["entries"]) e["OpenLevel"] = 1;
         },
         R"(object "catalogue": field "entries": the drop table of the first level is empty)"},
        {[](Json& j) {
             // Rows 0 and 1 are the only rarities the first level draws from, so zeroing their
             // chances empties its table although the other rows keep theirs.
             j["views"][0]["Chance"] = 0;
             j["views"][1]["Chance"] = 0;
         },
         R"(field "entries": the drop table of the first level is empty)"},
        {[](Json& j) { j["views"][2]["Chance"] = -1; },
         R"(object "views[2]": field "Chance": must be from 0)"},
        {[](Json& j) { j["entries"][0]["Abilities"][0]["AbilitiesData"] = "luck"; },
         R"(object "short_sword.Abilities[0]": field "AbilitiesData": "luck" is not a bonus kind)"},
        {[](Json& j) { j["entries"][0].erase("Icon"); },
         R"(object "short_sword": field "Icon": is missing)"},
    };
    for (const Fault& f : faults) {
        Json j = ShippedJson();
        // Entry 0 is the short sword; the list starts with it in the shipped file.
        ASSERT_EQ(j["entries"][0]["NameKey"], "short_sword");
        f.damage(j);
        try {
            EquipmentCatalogue::Parse(j, "equipment/Catalogue.json");
            // Reached only when Parse accepted the damaged data.
            ADD_FAILURE() << "loaded: " << f.expected;
        } catch (const engine::ContentError& e) {
            const std::string what = e.what();
            // The message must start with the path handed to Parse, which tells the reader which
            // file to open.
            EXPECT_EQ(what.rfind("equipment/Catalogue.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(f.expected), std::string::npos) << what;
        }
    }
}

// KeyAt scales u by the total of the weights, then subtracts them in key order and returns the
// first key that takes the rest below zero. With weights 20 and 20 and u = 0.6, r = 24, then 4,
// then -16, which gives key 6. If nothing goes below zero the first key is returned, and an empty
// or null map gives -1.
TEST(ProbabilityTest, WalksTheWeightsInOrderAndFallsBackToTheFirstKey) {
    const game::ProbabilityMap commonAndRare = {{0, 60}, {1, 10}};
    const game::ProbabilityMap withSkipped = {{4, -1}, {5, 20}, {6, 20}};
    const game::ProbabilityMap zero = {{7, 0}, {8, 0}};
    const game::ProbabilityMap empty;
    struct Case {
        const game::ProbabilityMap* map;
        float u;
        int key;
    } cases[] = {
        {&commonAndRare, 0.5f, 0},                           // r = 35, below 0 at the first
        {&commonAndRare, 0.9f, 1},                           // r = 63, then 3, then -7
        {&commonAndRare, 1.0f, 0},                           // r = total: ends at 0, not below
        {&commonAndRare, 0.0f, 0}, {&withSkipped, 0.6f, 6},  // -1 weighs nothing: total 40
        {&withSkipped, 1.0f, 4},  // the first key of the map, even a skipped one
        {&zero, 0.3f, 7},          {&empty, 0.3f, -1},      {nullptr, 0.3f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(game::Probability::KeyAt(c.map, c.u), c.key) << c.u;
}

TEST_F(EquipmentTest, ChestDrawsRespectTheLimitsAndMatchTheWeights) {
    const EquipmentCatalogue& c = Shipped();
    // A fixed seed makes the counts the same on each run. One generator serves all six tables, so
    // adding or reordering a level or limit changes the draws of those after it.
    engine::Random random(12345);
    for (int level : {0, 1, 2})
        for (int limit : {1, 4}) {
            const game::ProbabilityMap table = game::DropTable(c, level, limit);
            ASSERT_FALSE(table.empty());
            float total = 0;
            for (const auto& [id, w] : table) total += w;
            std::map<int, int> seen;
            constexpr int kDraws = 20000;
            for (int i = 0; i < kDraws; ++i) {
                const int id = game::Probability::GetRandomKeyFromProbabilityMap(&table, random);
                const game::EquipmentData* e = c.Entry(id);
                // These stop the test at once, since e is read on the next lines and a forbidden
                // item would likely repeat thousands of times.
                ASSERT_NE(e, nullptr) << id;
                ASSERT_LE(e->OpenLevel, level) << e->NameKey;
                ASSERT_LE(int(e->Rarity), limit) << e->NameKey;
                // Checked even with limit 4, which would admit it: legendary items do not come
                // from chests.
                ASSERT_NE(e->Rarity, RarityEquipment::legendary) << e->NameKey;
                ++seen[id];
            }
            // Each entry within four standard deviations of its expected share.
            for (const auto& [id, w] : table) {
                const double p = w / total;
                const double sd = std::sqrt(kDraws * p * (1 - p));
                // For p = 0.5 the expected count is 10000 and sd about 70.7, so roughly 284 either
                // way is accepted. The added 1 leaves room for entries with a very small share. An
                // entry never drawn counts as 0 through seen[id] and is compared like the rest.
                EXPECT_NEAR(seen[id], kDraws * p, 4 * sd + 1)
                    << "level " << level << " limit " << limit << " id " << id;
            }
        }
}

TEST_F(EquipmentTest, AddingItemsNumbersThemPerEntryAndStoresTheRarityWithTheCount) {
    game::Saves& saves = game::Saves::Get();
    game::Inventory inventory(saves);
    // An item id is the entry id, an underscore and the number of that entry's items owned before.
    // The second item of entry 5 is "5_1", while entry 2 starts again at "2_0".
    EXPECT_EQ(inventory.Add(5, RarityEquipment::rare), "5_0");
    EXPECT_EQ(inventory.Add(5, RarityEquipment::common), "5_1");
    EXPECT_EQ(inventory.Add(2, RarityEquipment::legendary), "2_0");
    EXPECT_EQ(saves.GetInt("equipment_item_id_5_count"), 2);
    EXPECT_EQ(saves.GetString("equipment_item_id_5_0_rare"), "rare");
    EXPECT_EQ(saves.GetString("equipment_item_id_5_1_rare"), "common");
    EXPECT_EQ(saves.GetInt("equipment_item_id_2_count"), 1);
    EXPECT_EQ(inventory.Rarity("2_0"), RarityEquipment::legendary);
    EXPECT_EQ(inventory.Level("5_1"), 0) << "a new item has no level key";
    // The level key is not written on adding; its absence reads as an empty string here and as
    // level 0 through the inventory.
    EXPECT_FALSE(saves.GetString("equipment_item_id_5_1_level").size());
    // An unknown rarity in the saves must come back as no value, not as some default rarity.
    saves.AddString("equipment_item_id_5_1_rare", "shiny");
    EXPECT_EQ(inventory.Rarity("5_1"), std::nullopt);
}

}  // namespace

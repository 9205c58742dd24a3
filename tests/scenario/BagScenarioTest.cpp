/*
 * Seeds a store with one rare item of id 3 and three common items of id 0, then drives the bag
 * screen by taps and reads the outcome back. Two prefs snapshots, taken before the first tap and
 * after the last, show what equipping, levelling and merging wrote. Answers from the screen, the
 * ability manager and the commander show that the same changes reached the running game.
 */
#include <string>

#include "Rampart.hpp"

namespace {

using nlohmann::json;

class BagScenarioTest : public ScenarioTest {};

// A player opens the bag, wears a hat, levels it up for gems and merges three swords, through
// the screen's own buttons; the store keys tell the story.
TEST_F(BagScenarioTest, WearLevelAndMergeThroughTheBagScreen) {
    // The trailing numbers are answer indexes used by the checks below; a command added in the
    // middle means renumbering both.
    const std::string script =
        "setpref gem string 100\n"
        "setpref equipment_item_id_3_count int 1\n"
        "setpref equipment_item_id_3_0_rare string rare\n"
        "setpref equipment_item_id_0_count int 3\n"
        "setpref equipment_item_id_0_0_rare string common\n"
        "setpref equipment_item_id_0_1_rare string common\n"
        "setpref equipment_item_id_0_2_rare string common\n"
        "setpref equipment_item_id_0_1_level int 4\n"
        "advance 10\n"
        "prefs\n"                                    // 9
        "tap BottomBar/Bag\n"                        // 10
        "tap EquipmentItem3_0\n"                     // 11
        "tap EquipmentScreen/Info/Panel/Equip\n"     // 12
        "tap EquipmentItem3_0\n"                     // 13: now in its slot
        "tap EquipmentScreen/Info/Panel/LevelUp\n"   // 14
        "get EquipmentScreen/Info/Panel/Level\n"     // 15
        "tap EquipmentScreen/Info/Panel/Close\n"     // 16
        "get AbilitieManager\n"                      // 17
        "tap EquipmentScreen/Window/Merge\n"         // 18
        "tap EquipmentItem0_0\n"                     // 19: the base
        "tap EquipmentItem0_1\n"                     // 20
        "tap EquipmentItem0_2\n"                     // 21
        "tap EquipmentScreen/Merge/MergeButton\n"    // 22
        "advance 2\n"                                // 23
        "get EquipmentScreen/Merged/GlobalReward\n"  // 24
        "tap EquipmentScreen/Merged/Claim\n"         // 25
        "prefs\n"                                    // 26
        "get Commander/View\n"                       // 27
        "quit\n";
    // The marks have to be set before Run, because it plays the whole script in one go.
    MarkNewEquipmentSeen();
    MarkTutorialDone();
    const RunResult r = Run(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 29u) << r.out;
    for (const json& a : r.answers) EXPECT_EQ(a["ok"], true) << a.dump();
    EXPECT_TRUE(r.ErrorLines().empty()) << r.err;
    // A tap that hits nothing still answers ok with a null "reached", so the loop over "ok" above
    // cannot catch a wrong path.
    for (int i : {10, 11, 12, 13, 14, 16, 18, 19, 20, 21, 22, 25})
        EXPECT_FALSE(r.answers[size_t(i)]["reached"].is_null())
            << "tap " << i << " reached nothing";

    // Reading a map with [] inserts an absent key, so the checks for absence use count, on keys
    // not read that way before.
    auto before = Prefs(r.answers[9]);
    auto after = Prefs(r.answers[26]);
    EXPECT_EQ(before.count("equipment_slot_3"), 0u);
    EXPECT_EQ(after["equipment_slot_3"]["value"], "3_0");
    EXPECT_EQ(after["equipment_item_id_3_0_level"]["value"], "1");
    // The store started with 100 gems, so the level-up and the merge together cost 10.
    EXPECT_EQ(after["gem"]["value"], "90");
    // The stored level counts from 0 and the label from 1, so a stored 1 reads as Level 2.
    EXPECT_EQ(r.answers[15]["text"], "Level 2/10");
    // A rare hat at stored level 1: 3 + (12 − 3) / 10 × 2; its first two bonuses.
    const json& bonuses = r.answers[17]["components"]["AbilitieManager"];
    // Worked through, (12 − 3) / 10 is 0.9 a step, and 3 + 0.9 × 2 = 4.8.
    EXPECT_NEAR(bonuses["_globalRewardPrecent"].get<double>(), 4.8, 1e-5);
    EXPECT_NEAR(bonuses["_speedPrecent"].get<double>(), 3.0, 1e-5);
    EXPECT_NEAR(bonuses["_healthPrecent"].get<double>(), 6.2, 1e-5);
    EXPECT_EQ(r.answers[24]["text"], "+2%");

    EXPECT_EQ(before["equipment_item_id_0_count"]["value"], "3");
    EXPECT_EQ(after["equipment_item_id_0_count"]["value"], "1");
    EXPECT_EQ(after["equipment_item_id_0_0_rare"]["value"], "uncommon");
    // Item 0_1 went in with stored level 4, so a 0 here shows that the merged item does not take
    // over the level of a consumed one.
    EXPECT_EQ(after["equipment_item_id_0_0_level"]["value"], "0");
    // The consumed items' keys must be removed, not just blanked; the script itself wrote all
    // three, so their absence is the merge's doing.
    for (const char* gone : {"equipment_item_id_0_1_rare", "equipment_item_id_0_1_level",
                             "equipment_item_id_0_2_rare"})
        EXPECT_EQ(after.count(gone), 0u) << gone;
    EXPECT_NE(r.answers[27].dump().find("\"hat_cap\""), std::string::npos)
        << "the commander wears the hat on the battlefield: " << r.answers[27].dump();
}

}  // namespace

#include "Rampart.hpp"

namespace {

using nlohmann::json;

// A player's fingers on the real binary, with no autoplay: a site tap opens its purchase panel,
// the buy button pays and the commander builds it; the built site's tap opens its upgrade panel,
// where a tap buys one level and a held press repeats until the gold runs out.
TEST_F(ScenarioTest, TapsBuyABarrackThenUpgradeItAndAHeldPressRepeats) {
    const std::string panel = "Canvas/OpenBarrackPanel/Body";
    const std::string upgrade = "Canvas/UpgradeBarrackPanel/Body";
    MarkNewEquipmentSeen();
    MarkTutorialDone();
    const RunResult r =
        Run("setpref gold string 300\nadvance 10\n"
            "tap Barrack_2\nadvance 0.5\nget " +
            panel + "\nget " + panel + "/Header/Name\nget " + panel +
            "/PriceRow/Price\n"
            "tap " +
            panel + "/Buy\npref gold\nget " + panel +
            "\n"
            "advance 15\npref barrack_1_open\ntraffic\n"
            "tap Barrack_2\nadvance 0.5\nget " +
            upgrade +
            "\n"
            "tap " +
            upgrade +
            "/Buy\npref gold\npref barrack_1_level\ntraffic\n"
            "press " +
            upgrade +
            "/Buy\nadvance 1\nrelease\n"
            "pref barrack_1_level\npref gold\nget " +
            upgrade + "/Level\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 27u) << r.out;
    const auto& a = r.answers;
    EXPECT_EQ(a[2]["reached"], "Barrack_2");
    EXPECT_EQ(a[4]["active"], true) << "the purchase panel is open";
    EXPECT_EQ(a[5]["text"], "Barracks 2");
    EXPECT_EQ(a[6]["text"], "60");
    EXPECT_EQ(a[7]["reached"], "Level/" + panel + "/Buy");
    EXPECT_EQ(a[8]["value"], "240");
    EXPECT_EQ(a[9]["active"], false) << "closed after the purchase";
    EXPECT_EQ(a[11]["value"], "1") << "the commander built it";
    EXPECT_EQ(a[13]["reached"], "Barrack_2");
    EXPECT_EQ(a[15]["active"], true) << "the upgrade panel is open";
    EXPECT_EQ(a[16]["reached"], "Level/" + upgrade + "/Buy");
    EXPECT_EQ(a[17]["value"], "180") << "one level at 60";
    EXPECT_EQ(a[18]["value"], "1");
    bool reported = false;
    for (const auto& call : a[19]["traffic"])
        if (call["op"] == "ReportEvent" && call["args"]["name"] == "stage_level_1")
            reported = call["args"]["params"] == json{{"lvl_up_unit_2", 1}};
    EXPECT_TRUE(reported) << a[19];
    // 180 buys the levels at 71 and 84, not the one at 99.
    EXPECT_EQ(a[23]["value"], "3");
    EXPECT_EQ(a[24]["value"], "25");
    EXPECT_EQ(a[25]["text"], "Level 4");
    EXPECT_TRUE(r.ErrorLines().empty()) << r.err;
}

TEST_F(ScenarioTest, PanelsSpeakTheChosenLanguage) {
    MarkNewEquipmentSeen();
    MarkTutorialDone();
    const RunResult r =
        Run("advance 10\ntap Tower_1\nadvance 0.5\n"
            "get Canvas/OpenTowerPanel/Body/Header/Name\n"
            "get Canvas/OpenTowerPanel/Body/Buy/Label\nquit\n",
            "--lang ru");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.answers.size(), 6u) << r.out;
    EXPECT_EQ(r.answers[3]["text"], "Башня 1");
    EXPECT_EQ(r.answers[4]["text"], "Построить");
}

}  // namespace

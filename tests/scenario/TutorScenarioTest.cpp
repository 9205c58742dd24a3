#include "Rampart.hpp"

using nlohmann::json;

namespace {
bool Stored(const json& answer) {
    return answer.value("exists", false) && answer.value("value", "") == "1";
}
}  // namespace

// A new player is led by taps alone through the first barrack, its first level and the first
// global upgrade; taps beside the hand change nothing, and at the end nothing is locked.
TEST_F(ScenarioTest, ANewPlayerFollowsTheHandThroughTheFirstBarrackAndUpgrades) {
    const RunResult r =
        Run("advance 10\n"
            "tap Canvas/OpenEquipmentPanel/Panel/Window/Close\n"  // 1
            "advance 1\n"
            "tap Tower_1\n"                       // 3: locked
            "tap SettingsScreen/Open\n"           // 4: locked
            "get Canvas/SettingsScreen/Window\n"  // 5
            "tap Barrack_1\n"                     // 6
            "advance 1\n"
            "tap Canvas/OpenBarrackPanel/Body/Buy\n"  // 8
            "advance 60\n"
            "tap Tower_1\n"    // 10: locked while the upgrade step runs
            "tap Barrack_1\n"  // 11
            "advance 1\n"
            "tap Canvas/UpgradeBarrackPanel/Body/Buy\n"  // 13
            "advance 200\n"
            "tap UpgradeScreen/Window/Panel/List/Health/Buy\n"  // 15: not open yet
            "tap BottomBar/Upgrades\n"                          // 16
            "advance 1\n"
            "tap UpgradeScreen/Window/Panel/List/Health/Buy\n"  // 18: locked
            "pref upgrade_item_1_is_buy\n"                      // 19
            "tap UpgradeScreen/Window/Panel/List/Damage/Buy\n"  // 20
            "advance 1\n"
            "pref tutor_open_barrack\npref tutor_buy_barrack\npref tutor_open_barrack_upgrade\n"
            "pref tutor_upgrade_barrack\npref tutor_open_upgrades\npref tutor_buy_upgrades\n"
            "pref tutor_completed\n"                  // 22..28
            "get BottomBar/Bag\n"                     // 29
            "tap UpgradeScreen/Window/Panel/Close\n"  // 30
            "advance 1\n"
            "tap Tower_1\n"  // 32: free again
            "quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GE(r.answers.size(), 33u) << r.out;
    const auto& a = r.answers;
    EXPECT_TRUE(a[3]["reached"].is_null()) << a[3];
    EXPECT_FALSE(a[5]["active"].get<bool>());
    EXPECT_EQ(a[6]["reached"], "Barrack_1");
    EXPECT_EQ(a[8]["reached"], "Level/Canvas/OpenBarrackPanel/Body/Buy");
    EXPECT_TRUE(a[10]["reached"].is_null()) << a[10];
    EXPECT_EQ(a[11]["reached"], "Barrack_1");
    EXPECT_FALSE(a[19].value("exists", false)) << "a locked upgrade was bought";
    for (size_t i = 22; i <= 28; ++i) EXPECT_TRUE(Stored(a[i])) << a[i];
    EXPECT_TRUE(a[29]["active"].get<bool>()) << "the bag tab stays hidden after the phase";
    EXPECT_EQ(a[32]["reached"], "Tower_1");
}

// A restart after the first barrack is bought but before it is built shows the barrack steps
// again (the bought one is skipped with a line, not trapped); after the build it does not.
TEST_F(ScenarioTest, ARestartInTheMiddleOfTheBarrackChain) {
    struct Case {
        const char* name;
        double wait;
        bool shownAgain;
    };
    for (const Case& c :
         {Case{"before the build", 0.1, true}, Case{"after the build", 30, false}}) {
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        const RunResult first =
            Run("advance 10\ntap Canvas/OpenEquipmentPanel/Panel/Window/Close\nadvance 1\n"
                "tap Barrack_1\nadvance 1\ntap Canvas/OpenBarrackPanel/Body/Buy\nadvance " +
                std::to_string(c.wait) + "\nquit\n");
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const RunResult second = Run("advance 10\nget Tutors/OpenBarrack\ntap Tower_1\nquit\n");
        ASSERT_EQ(second.exitCode, 0) << second.err;
        ASSERT_GE(second.answers.size(), 3u) << c.name;
        const json& step = second.answers[1]["components"]["OpenBarrackTutor"];
        EXPECT_EQ(step["_isStart"].get<bool>(), c.shownAgain) << c.name;
        EXPECT_EQ(second.answers[2]["reached"].is_null(), c.shownAgain) << c.name;
    }
}

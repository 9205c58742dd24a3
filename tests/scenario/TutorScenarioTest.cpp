/*
 * Checks the guided first steps of a new player: where the hand points, what is locked meanwhile,
 * and what survives a restart. One test drives a session inside this process on a fresh data
 * folder, so it can look at the game between taps and choose the next tap by what it finds. The
 * others run the real binary with a whole script and match the answers by position. They empty the
 * data folder before each case, and the restart tests keep it between the two runs of a case.
 */
#include <algorithm>

#include "DriverSession.hpp"
#include "Rampart.hpp"
#include "TestFolder.hpp"
#include "TutorKeys.hpp"

using nlohmann::json;

namespace {
// The value is compared as text because the driver answers a stored number as a string too. A key
// that is absent, or holds anything but "1", counts as not stored.
bool Stored(const json& answer) {
    return answer.value("exists", false) && answer.value("value", "") == "1";
}
}  // namespace

namespace fs = std::filesystem;

class TutorPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = TestFolder("rr-tutor-path");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        session_ = BootSession(dir_ / "data", RR_TEST_CONTENT_DIR);
        ASSERT_TRUE(session_);
    }
    void TearDown() override {
        // The session works on the data folder, so it ends before the folder is deleted.
        session_.reset();
        fs::remove_all(dir_);
    }
    // The leading :: picks the free function; without it the name would find this one-argument
    // member instead.
    json Ask(const std::string& line) { return ::Ask(*session_, line); }
    // An answer without an "active" field also reads as false.
    bool Active(const std::string& path) { return Ask("get " + path).value("active", false); }
    bool Pref(const std::string& key) { return Stored(Ask("pref " + key)); }
    // The tap reached the control, or something inside it.
    void TapReaches(const std::string& path, const std::string& what) {
        // The answer names the full path of what was hit, which may have a scene prefix, as in
        // "Level/Canvas/OpenBarrackPanel/Body/Buy" for "Canvas/OpenBarrackPanel/Body/Buy". That is
        // why the path is searched for and not compared whole. A failed assert leaves only this
        // helper, and the calling test goes on.
        const json a = Ask("tap " + path);
        ASSERT_TRUE(a["reached"].is_string()) << what << ": " << a;
        EXPECT_NE(a["reached"].get<std::string>().find(path), std::string::npos) << what << a;
    }
    // A tap beside the hand reaches nothing that acts.
    void Refused(const std::string& path, const std::string& what) {
        const json a = Ask("tap " + path);
        EXPECT_TRUE(a["reached"].is_null()) << what << ": " << a;
    }
    fs::path dir_;
    std::unique_ptr<app::HeadlessSession> session_;
};

// A new player is led by taps alone through the first barrack, its first level, the first
// global upgrade and, after the first chest, the first equipment; taps beside the hand change
// nothing, and at the end every step is stored and nothing is locked. (The castle itself falls
// to the built-in player between the two chains.)
TEST_F(TutorPathTest, ANewPlayerFollowsTheHandThroughEveryChainByTaps) {
    Ask("advance 10");
    TapReaches("Canvas/OpenEquipmentPanel/Panel/Window/Close", "new equipment");
    Ask("advance 1");
    Refused("Tower_1", "a tower while the cell step runs");
    // Here and for the calendar the proof is that the window stays shut, whatever the tap itself
    // reached.
    Ask("tap SettingsScreen/Open");
    EXPECT_FALSE(Active("Canvas/SettingsScreen/Window"));
    Ask("tap TopButtons/DailyRewards");
    EXPECT_FALSE(Active("DailyReward/Window")) << "the calendar opened under the cell step";
    EXPECT_EQ(Ask("tap Barrack_1")["reached"], "Barrack_1");
    Ask("advance 1");
    TapReaches("Canvas/OpenBarrackPanel/Body/Buy", "buy the barrack");
    // Gives the commander time to build the barrack just bought; the upgrade step needs it built.
    Ask("advance 60");
    Refused("Tower_1", "a tower while the upgrade step runs");
    EXPECT_EQ(Ask("tap Barrack_1")["reached"], "Barrack_1");
    Ask("advance 1");
    TapReaches("Canvas/UpgradeBarrackPanel/Body/Buy", "upgrade the barrack");
    // Polls the step's own start flag in half-second moves, for at most 300 seconds of game time.
    // Running out of tries does not fail here; the tap on the upgrades tab below then has to show
    // it.
    for (int i = 0;
         i < 600 && !Ask("get Tutors/OpenUpgrades")["components"]["OpenUpgradesTutor"].value(
                        "_isStart", false);
         ++i)
        Ask("advance 0.5");
    Ask("advance 1");
    TapReaches("BottomBar/Upgrades", "the upgrades tab");
    Ask("advance 1");
    // The step points at Damage, so Health must refuse. The stored key is read before Damage is
    // bought, to show that the tap spent nothing on it.
    Ask("tap UpgradeScreen/Window/Panel/List/Health/Buy");
    EXPECT_FALSE(Pref("upgrade_item_1_is_buy")) << "a locked upgrade was bought";
    TapReaches("UpgradeScreen/Window/Panel/List/Damage/Buy", "the first global upgrade");
    Ask("advance 1");
    EXPECT_TRUE(Active("BottomBar/Bag")) << "the bag tab stays hidden after the phase";
    TapReaches("UpgradeScreen/Window/Panel/Close", "close the upgrades");

    // The castle falls to the built-in player; the chest is the player's again.
    ASSERT_TRUE(AutoplayUntilTheWinPanel(*session_)) << "the castle never fell";
    Ask("advance 1.5");
    TapReaches("Canvas/WinPanel/Frame/FreeChest", "the free chest");
    // These taps go unchecked; arriving in Level_1 below is what shows that the chest was dealt
    // with.
    for (int i = 0; i < 3; ++i) {
        Ask("tap Canvas/BoxOpenCanvas/Panel/Chest");
        Ask("advance 0.2");
    }
    Ask("advance 12");
    ASSERT_EQ(Ask("scene")["scene"], "Level_1");
    EXPECT_FALSE(Active("Tutors/Hand")) << "no step before the new-equipment window closes";
    TapReaches("Canvas/OpenEquipmentPanel/Panel/Window/Close", "new equipment");
    Ask("advance 1");
    ASSERT_TRUE(Active("Tutors/Hand"));
    Ask("tap BottomBar/Store");
    EXPECT_FALSE(Active("StoreScreen/Window")) << "the store opened under the bag step";
    TapReaches("BottomBar/Bag", "the bag tab");
    Ask("advance 1");
    // The step itself says which item it points at, so the test needs no knowledge of what the
    // chest gave. The same id builds the control's name and is what a slot stores: "3_0" would be
    // tapped as EquipmentItem3_0.
    const std::string item =
        Ask("get Tutors/OpenEquipmentItem")["components"]["OpenEquipmentItemTutor"].value(
            "_equipmentItem", "");
    ASSERT_FALSE(item.empty());
    // The step's lock has to cover the window's own close button too, or the player could leave
    // the chain halfway.
    Ask("tap EquipmentScreen/Window/Close");
    EXPECT_TRUE(Active("EquipmentScreen/Window")) << "the bag closed under the item step";
    TapReaches("EquipmentScreen/Window/BagView/Bag/EquipmentItem" + item, "the item");
    Ask("advance 1");
    Ask("tap EquipmentScreen/Info/Panel/Close");
    EXPECT_TRUE(Active("EquipmentScreen/Info")) << "the window closed under the wear step";
    TapReaches("EquipmentScreen/Info/Panel/Equip", "wear it");
    Ask("advance 1");

    // Any of the four slots may hold the item. If none does, this stays empty and the comparison
    // fails, as the item's id was checked to be non-empty.
    std::string worn;
    for (int slot = 0; slot < 4; ++slot) {
        const json a = Ask("pref equipment_slot_" + std::to_string(slot));
        if (a.value("value", "") == item) worn = item;
    }
    EXPECT_EQ(worn, item) << "the item pointed at is worn";
    // With every step stored, the hand and the shadow must be gone and a tap on a tower, refused
    // at the start, must get through.
    for (const char* key : kTutorDoneKeys) EXPECT_TRUE(Pref(key)) << key;
    EXPECT_FALSE(Active("Tutors/Hand"));
    EXPECT_FALSE(Active("Tutors/Shadow"));
    TapReaches("BottomBar/BattleTab", "free again");
    Ask("advance 1");
    EXPECT_EQ(Ask("tap Tower_1")["reached"], "Tower_1") << "the field is free again";
}

// A restart after the first barrack is bought but before it is built shows the barrack steps
// again (the bought one is skipped with a line, not trapped); after the build it does not.
TEST_F(ScenarioTest, ARestartInTheMiddleOfTheBarrackChain) {
    struct Case {
        const char* name;
        // Seconds between the purchase and the end of the first run: 0.1 quits before the
        // commander has built the barrack, 30 after.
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
        // The second run gets no setup, so it sees just what the first one left in the data
        // folder.
        const RunResult second = Run("advance 10\nget Tutors/OpenBarrack\ntap Tower_1\nquit\n");
        ASSERT_EQ(second.exitCode, 0) << second.err;
        ASSERT_GE(second.answers.size(), 3u) << c.name;
        const json& step = second.answers[1]["components"]["OpenBarrackTutor"];
        EXPECT_EQ(step["_isStart"].get<bool>(), c.shownAgain) << c.name;
        // A running step locks the tower, so the tap reaches nothing exactly when the step is
        // shown again.
        EXPECT_EQ(second.answers[2]["reached"].is_null(), c.shownAgain) << c.name;
    }
}

// A step whose control cannot be used waits without the hand and locks nothing, and shows once
// the control can be used again.
TEST_F(ScenarioTest, AStepWhoseControlCannotBeShownWaitsAndLocksNothing) {
    // Each command in these strings ends with a newline and gives one answer; the positions worked
    // out below count on that.
    const std::string barrackAndUpgradeDone =
        "setpref tutor_open_barrack string 1\nsetpref tutor_buy_barrack string 1\n"
        "setpref tutor_open_barrack_upgrade string 1\nsetpref tutor_upgrade_barrack string 1\n";
    const std::string phaseDone =
        barrackAndUpgradeDone +
        "setpref tutor_open_upgrades string 1\nsetpref tutor_buy_upgrades string 1\n";
    // Puts one item in the bag: a count of 1 for id 3, and the rarity of its copy 0.
    const std::string oneItem =
        "setpref equipment_item_id_3_count int 1\nsetpref equipment_item_id_3_0_rare string rare\n";
    struct Case {
        const char* name;
        std::string setup;    // before the level starts
        std::string freeTap;  // a control the waiting step leaves free
        std::string undo;     // what lets the control be used; empty when nothing does here
        const char* step;     // the waiting step
        // The component's name in the answer to `get`, under which the step's state is found.
        const char* kind;
    };
    // The first case leaves first_open_level_0 unset so that the new-equipment window opens. Its
    // free tap closes that window, so the undo only has to let a second pass. The other two mark
    // the window as seen and never free the control.
    const Case cases[] = {
        {"the new-equipment window covers the upgrades tab",
         barrackAndUpgradeDone + "setpref gold string 500\n",
         "Canvas/OpenEquipmentPanel/Panel/Window/Close", "advance 1\n", "Tutors/OpenUpgrades",
         "OpenUpgradesTutor"},
        {"the bag tab is hidden while the phase is not over",
         phaseDone + oneItem + "setpref first_open_level_0 string 1\n", "Tower_1", "",
         "Tutors/OpenEquipment", "OpenEquipmentTutor"},
        {"the bag is empty",
         phaseDone + "setpref tutor_completed string 1\n"
                     "setpref first_open_level_0 string 1\n",
         "Tower_1", "", "Tutors/OpenEquipment", "OpenEquipmentTutor"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        const RunResult r = Run(c.setup + "advance 10\nget Tutors/Hand\ntap " + c.freeTap + "\n" +
                                c.undo + "get Tutors/Hand\nget " + c.step + "\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << c.name << r.err;
        const auto lines = [](const std::string& t) {
            return size_t(std::count(t.begin(), t.end(), '\n'));
        };
        const size_t at = lines(c.setup) + 1, undone = at + 2 + lines(c.undo);
        const auto& a = r.answers;
        ASSERT_GT(a.size(), undone + 1) << c.name << r.out;
        EXPECT_FALSE(a[at]["active"].get<bool>()) << c.name << ": the hand shows";
        EXPECT_TRUE(a[at + 1]["reached"].is_string()) << c.name << ": locked " << a[at + 1];
        // The hand must appear once the control is freed, and stay hidden where nothing frees it.
        EXPECT_EQ(a[undone]["active"].get<bool>(), !c.undo.empty()) << c.name;
        const json& step = a[undone + 1]["components"][c.kind];
        // The default is true, so an answer without this field fails the check instead of passing
        // unnoticed.
        EXPECT_FALSE(step.value("_isCompleted", true)) << c.name << ": skipped for good";
    }
}

// The equipment steps are stored only when the item is worn: a restart after the bag was opened
// shows the chain again from the bag tab; after the wear it does not.
TEST_F(ScenarioTest, ARestartInTheMiddleOfTheEquipmentChain) {
    std::string setup =
        "setpref first_open_level_0 string 1\n"
        "setpref equipment_item_id_3_count int 1\n"
        "setpref equipment_item_id_3_0_rare string rare\n";
    // Stores every step except the equipment ones, which are told apart by "equip" in the key, so
    // that the chain starts at the bag tab.
    for (const char* key : kTutorDoneKeys)
        if (std::string(key).find("equip") == std::string::npos)
            setup += std::string("setpref ") + key + " string 1\n";
    struct Case {
        const char* name;
        const char* firstRun;
        bool shownAgain;
    };
    for (const Case& c : {Case{"after the bag opened", "tap BottomBar/Bag\nadvance 1\n", true},
                          Case{"after the wear",
                               "tap BottomBar/Bag\nadvance 1\ntap EquipmentItem3_0\nadvance 1\n"
                               "tap EquipmentScreen/Info/Panel/Equip\nadvance 1\n",
                               false}}) {
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        const RunResult first = Run(setup + "advance 10\n" + c.firstRun + "quit\n");
        ASSERT_EQ(first.exitCode, 0) << first.err;
        // The setup is not repeated, as it would hide what the first run failed to store. In the
        // first case the bag was opened but nothing worn, so the bag step must start over.
        const RunResult second =
            Run("advance 10\nget Tutors/OpenEquipment\nget Tutors/Hand\nquit\n");
        ASSERT_EQ(second.exitCode, 0) << second.err;
        ASSERT_GE(second.answers.size(), 3u) << c.name;
        const json& step = second.answers[1]["components"]["OpenEquipmentTutor"];
        EXPECT_EQ(step["_isStart"].get<bool>(), c.shownAgain) << c.name;
        // The hand is checked besides the start flag, so that the player really sees the step
        // again.
        EXPECT_EQ(second.answers[2]["active"].get<bool>(), c.shownAgain) << c.name;
    }
}

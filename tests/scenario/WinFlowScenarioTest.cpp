#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "DriverSession.hpp"
#include "TestFolder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class WinFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = TestFolder("rr-win");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        session_.reset();
        fs::remove_all(dir_);
    }
    json Ask(const std::string& line) { return ::Ask(*session_, line); }
    // The stored raw value, or null when the key is absent.
    json Pref(const std::string& key) {
        const json a = Ask("pref " + key);
        return a.value("exists", false) ? a["value"] : json();
    }
    bool Active(const std::string& path) { return Ask("get " + path).value("active", false); }
    // Every stored equipment item.
    int Items() {
        const json prefs = Ask("prefs");
        int items = 0;
        for (const auto& p : prefs["prefs"]) {
            const std::string key = p["key"];
            if (key.rfind("equipment_item_id_", 0) == 0 && key.size() > 6 &&
                key.compare(key.size() - 6, 6, "_count") == 0)
                items += std::stoi(p["value"].get<std::string>());
        }
        return items;
    }
    // The autoplay builds until the castle falls; the player takes over at the win panel.
    void PlayUntilTheWinPanel() {
        ASSERT_TRUE(AutoplayUntilTheWinPanel(*session_)) << "the castle never fell";
    }
    fs::path dir_;
    std::unique_ptr<app::HeadlessSession> session_;
};

// Castle falls, win panel, free chest button, chest taps, the curtain, Level_1: all by taps.
TEST_F(WinFlowTest, TheFreeChestByTapsLeadsToTheNextLevelWithItsGoldAndSitesReset) {
    session_ = BootSession(dir_ / "data", RR_TEST_CONTENT_DIR);
    ASSERT_TRUE(session_);
    ASSERT_TRUE(Ask("setpref gem string 40")["ok"]);
    ASSERT_TRUE(Ask("advance 10")["ok"]);
    ASSERT_EQ(Ask("scene")["scene"], "Level_0");
    PlayUntilTheWinPanel();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Active("Canvas/WinPanel/Frame/FreeChest")) << "the buttons come a moment later";
    EXPECT_EQ(Ask("tap Canvas/BoxOpenCanvas/Panel/Chest")["ok"], false) << "no chest yet";
    Ask("advance 1.5");
    EXPECT_NE(Pref("gold"), "0");
    EXPECT_EQ(Pref("barrack_0_open"), "1");

    // The upgrades' completed stages paid gems on top of the 40.
    const std::string gems = Pref("gem");
    EXPECT_GE(std::stoi(gems), 40);
    const json tap = Ask("tap Canvas/WinPanel/Frame/FreeChest");
    ASSERT_TRUE(tap["ok"]) << tap;
    EXPECT_EQ(tap["reached"], "Level/Canvas/WinPanel/Frame/FreeChest");
    ASSERT_TRUE(Active("Canvas/BoxOpenCanvas/Panel"));
    EXPECT_EQ(Ask("get Canvas/BoxOpenCanvas/Panel/Chest/Badge/Count")["text"], "1");
    // One reveal, then one tap shows it and one closes.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Ask("tap Canvas/BoxOpenCanvas/Panel/Chest")["ok"]) << i;
        Ask("advance 0.2");
    }
    EXPECT_FALSE(Active("Canvas/BoxOpenCanvas/Panel"));
    EXPECT_EQ(Ask("scene")["scene"], "Level_0") << "the curtain covers the change";
    Ask("advance 2");
    EXPECT_EQ(Ask("scene")["scene"], "Level_1");

    EXPECT_EQ(Pref("current_level"), "1");
    EXPECT_EQ(Pref("gold"), "0");
    EXPECT_EQ(Pref("gem"), gems);
    for (const char* site : {"barrack_0", "barrack_1", "barrack_2", "tower_0", "tower_1"})
        EXPECT_NE(Pref(std::string(site) + "_open"), "1") << site;
    EXPECT_EQ(Items(), 1) << "the chest's item is kept";
    const json site = Ask("get Barrack_1");
    EXPECT_EQ(site["components"]["Barrack"]["_isOpen"], false) << site;
    EXPECT_EQ(Ask("get Canvas/TopBar/Gold")["text"], "0");
}

// The ad chest: without an ad nothing happens and the free chest stays; once an ad is watched it
// holds three items, and its close leads on as the free one does.
TEST_F(WinFlowTest, TheAdChestOpensOnlyAfterAWatchedAdAndHoldsThreeItems) {
    session_ = BootSession(dir_ / "data", RR_TEST_CONTENT_DIR);
    ASSERT_TRUE(session_);
    ASSERT_TRUE(Ask("sdk ads fill 0")["ok"]);  // no ad ever loads
    PlayUntilTheWinPanel();
    if (HasFatalFailure()) return;
    Ask("advance 1.5");
    ASSERT_TRUE(Ask("tap Canvas/WinPanel/Frame/AdChest")["ok"]);
    Ask("advance 5");
    EXPECT_FALSE(Active("Canvas/BoxOpenCanvas/Panel"));
    EXPECT_TRUE(Active("Canvas/WinPanel/Frame/FreeChest"));

    ASSERT_TRUE(Ask("sdk ads fill 1")["ok"]);
    bool opened = false;
    for (int i = 0; i < 20 && !opened; ++i) {
        ASSERT_TRUE(Ask("tap Canvas/WinPanel/Frame/AdChest")["ok"]);
        Ask("advance 30");  // the ad loads, plays and is watched
        opened = Active("Canvas/BoxOpenCanvas/Panel");
    }
    ASSERT_TRUE(opened) << "no ad was ever watched";
    EXPECT_EQ(Ask("get Canvas/BoxOpenCanvas/Panel/Chest/Badge/Count")["text"], "3");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Ask("tap Canvas/BoxOpenCanvas/Panel/Chest")["ok"]) << i;
        Ask("advance 0.2");
    }
    Ask("advance 2");
    EXPECT_EQ(Ask("scene")["scene"], "Level_1");
    EXPECT_EQ(Items(), 3);
}

}  // namespace

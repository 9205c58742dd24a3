/*
 * Checks that merging three stored items into one is complete or has no effect, first within the
 * engine, then in a child process killed at each write in turn. StoreFive lays down a known
 * inventory, and kOld and kNew are its two permitted states around the merge. Read rebuilds a
 * State from the stored keys and checks their consistency on the way, so the kill test can compare
 * whole states after reopening the file.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ForkedChild.hpp"
#include "GameFixture.hpp"
#include "engine/PlayerPrefs.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/Saves.hpp"

namespace {

namespace fs = std::filesystem;
using game::Inventory;
using game::RarityEquipment;

// Five common items of entry 0 at levels 0, 3, 0, 7, 2; slot 0 wears material 0_2, slot 1 wears
// the remaining 0_3.
void StoreFive(game::Saves& saves) {
    Inventory inventory(saves);
    const int levels[] = {0, 3, 0, 7, 2};
    for (int level : levels) {
        const std::string uid = inventory.Add(0, RarityEquipment::common);
        // Level 0 is left unwritten, so an item without a level key counts as level 0.
        if (level) saves.AddInt(Inventory::LevelKey(uid), level);
    }
    saves.AddString(Inventory::SlotKey(0), "0_2");
    saves.AddString(Inventory::SlotKey(1), "0_3");
}

// Serials of the three items used up: those at levels 0, 0 and 2 of StoreFive.
const std::array<int, 3> kMaterials = {0, 2, 4};
const std::vector<int> kSlots = {0, 1};

struct Item {
    std::string rarity;
    int level;
    bool operator==(const Item&) const = default;
};

struct State {
    std::vector<Item> items;  // serials 0..count-1
    std::string slot0, slot1;
    bool operator==(const State&) const = default;
};

const State kOld = {
    {{"common", 0}, {"common", 3}, {"common", 0}, {"common", 7}, {"common", 2}}, "0_2", "0_3"};
// Serials 1 and 3 remain and move down to 0 and 1 with their levels 3 and 7; the new item follows
// at serial 2 with level 0. Slot 0 wore the used-up 0_2 and is emptied, while slot 1 follows its
// item from 0_3 to 0_1.
const State kNew = {{{"common", 3}, {"common", 7}, {"uncommon", 0}}, "", "0_1"};

// The inventory of entry 0 as stored, after checking that the count covers exactly the keys
// there are and that every slot names an existing item.
State Read(engine::PlayerPrefs& prefs) {
    game::Saves saves(prefs);
    Inventory inventory(saves);
    State s;
    const int count = inventory.Count(0);
    // Goes past the five items stored at most, so keys left behind beyond the count are noticed.
    for (int serial = 0; serial < 8; ++serial) {
        const std::string uid = Inventory::UniqueId(0, serial);
        const bool listed = serial < count;
        EXPECT_EQ(prefs.HasKey(Inventory::RarityKey(uid)), listed) << uid << " of " << count;
        if (!listed) {
            // Level keys are checked for unlisted serials alone, since a listed item at level 0
            // may have none.
            EXPECT_FALSE(prefs.HasKey(Inventory::LevelKey(uid))) << uid;
            continue;
        }
        s.items.push_back({saves.GetString(Inventory::RarityKey(uid)), inventory.Level(uid)});
    }
    s.slot0 = saves.GetString(Inventory::SlotKey(0));
    s.slot1 = saves.GetString(Inventory::SlotKey(1));
    for (const std::string& worn : {s.slot0, s.slot1}) {
        // An empty slot wears nothing and has no item to check.
        if (worn.empty()) continue;
        const auto parsed = Inventory::ParseUniqueId(worn);
        EXPECT_TRUE(parsed && parsed->first == 0 && parsed->second < count) << worn;
    }
    return s;
}

class MergeClaimTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->log.echoToStderr = false;
    }
};

TEST_F(MergeClaimTest, RenumbersTheRestFreesTheMaterialSlotAndFollowsTheWornOne) {
    game::Saves& saves = game::Saves::Get();
    StoreFive(saves);
    EXPECT_EQ(Inventory(saves).Merge(0, kMaterials, kSlots), "0_2");
    EXPECT_EQ(Read(engine->prefs()), kNew);

    // Three legendary items make one legendary item at level 0.
    Inventory inventory(saves);
    for (int i = 0; i < 3; ++i) inventory.Add(5, RarityEquipment::legendary);
    saves.AddInt(Inventory::LevelKey("5_1"), 6);
    // The materials are given out of order on purpose. All three items are used up, so the new one
    // takes serial 0, and the level 6 stored for 5_1 must go with its item.
    EXPECT_EQ(inventory.Merge(5, {2, 0, 1}, kSlots), "5_0");
    EXPECT_EQ(inventory.Count(5), 1);
    EXPECT_EQ(inventory.Rarity("5_0"), RarityEquipment::legendary);
    EXPECT_EQ(inventory.Level("5_0"), 0);
    EXPECT_FALSE(engine->prefs().HasKey(Inventory::LevelKey("5_1")));
}

TEST_F(MergeClaimTest, RefusedMergesWriteNothing) {
    game::Saves& saves = game::Saves::Get();
    StoreFive(saves);
    Inventory(saves).Add(1, RarityEquipment::common);
    // Makes serial 4 differ in rarity from the others for the case {0, 1, 4}. It is written before
    // the snapshot below, so it does not count as a change.
    saves.AddString(Inventory::RarityKey("0_4"), "rare");
    const auto before = engine->prefs().Keys();
    struct Case {
        const char* why;
        int id;
        std::array<int, 3> serials;
    };
    const Case cases[] = {
        {"a serial past the count", 0, {0, 1, 5}}, {"a negative serial", 0, {-1, 0, 1}},
        {"one item twice", 0, {0, 0, 1}},          {"rarities differ", 0, {0, 1, 4}},
        {"fewer than three stored", 1, {0, 1, 2}}, {"an entry with nothing stored", 9, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Inventory(saves).Merge(c.id, c.serials, kSlots), "") << c.why;
        const auto after = engine->prefs().Keys();
        // Stops the test on a different size, so the index below stays within both lists.
        ASSERT_EQ(after.size(), before.size()) << c.why;
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].value, before[i].value) << c.why << ": " << after[i].key;
    }
}

// The claim killed at each of its writes, and once more after the last: every run leaves the old
// inventory or the merged one, never a mix.
TEST(MergeClaimKillTest, AKillAtAnyWriteLeavesTheOldItemsOrTheNewOne) {
    // mkdtemp writes the unique name into this array, so it must be writable, and the path is
    // taken from it afterwards.
    char pattern[] = "/tmp/rr-merge-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    int oldStates = 0, newStates = 0;
    bool finished = false;
    // Round k kills the child at its k-th write, on a file of its own. The loop ends with the
    // first child that gets through; the limit of 200 keeps it finite, and the check of finished
    // reports reaching it.
    for (int k = 1; k < 200 && !finished; ++k) {
        const fs::path file = dir / ("prefs_" + std::to_string(k) + ".db");
        {
            engine::PlayerPrefs prefs(file, [](const std::string& e) { FAIL() << e; });
            game::Saves saves(prefs);
            StoreFive(saves);
        }
        Child child = Child::Run([&](int) {
            // Exit code 2 stands for a storage error and 3 for a refused merge; either one fails
            // the status check below.
            engine::PlayerPrefs prefs(file, [](const std::string&) { _exit(2); });
            int writes = 0;
            prefs.SetWriteObserver([&](engine::PlayerPrefs::WriteStep, std::string_view) {
                // SIGKILL cannot be caught, so no destructor or cleanup runs in the child and the
                // file stays as the writes left it.
                if (++writes == k) raise(SIGKILL);
            });
            game::Saves saves(prefs);
            if (Inventory(saves).Merge(0, kMaterials, kSlots).empty()) _exit(3);
        });
        const int status = child.Wait();
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            finished = true;  // k is past the last write
        } else {
            // Any other signal would be a crash of the merge itself, not the planned kill.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        // Opened anew after the child has ended, so the state read is the one a restarted game
        // would find. The completed run is checked here as well.
        engine::PlayerPrefs prefs(file, [](const std::string& e) { FAIL() << e; });
        const State s = Read(prefs);
        if (s == kOld)
            ++oldStates;
        else if (s == kNew)
            ++newStates;
        else
            ADD_FAILURE() << "a kill at write " << k << " left a mix of old and new";
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(oldStates, 5) << "the claim writes many keys; each kill before its commit";
    EXPECT_GE(newStates, 1);
    fs::remove_all(dir);
}

}  // namespace

/*
 * Checks how chests, reward and level panels turn taps into stored items and currency, and what
 * the save file holds if the game dies during a write. Each test loads a level, drives a panel
 * through its public calls and compares the store with a snapshot taken before. Items live in the
 * store as a count for each entry plus a rarity for each copy, so both must arrive together. The
 * kill tests hook the write observer of the preferences, which runs before a write, and read a
 * copy of the file as it is on disk at that moment. Loading a level replaces the scene, so panels
 * are looked up again after it, while the store carries on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "LevelFixture.hpp"
#include "PrefsOnDisk.hpp"
#include "battle/BattleComponents.hpp"
#include "battle/BattleManager.hpp"
#include "battle/CellEnemy.hpp"
#include "battle/EnemyCastle.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/Tower.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Prefab.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "equipment/ChestStoreItem.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/OpenEquipmentPanel.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/Saves.hpp"
#include "foundation/TiledLevel.hpp"
#include "meta/RewardPanel.hpp"
#include "meta/WinPanel.hpp"

namespace {

using game::BoxOpenCanvas;
using game::EquipmentCatalogue;
using game::RarityEquipment;

TEST_F(LevelFixture, AChestOfThreeTakesThreeTapsToRevealAndTwoMoreToClose) {
    // Tapped at once after the last reveal, and after the show routine has ended by itself.
    for (const double pause : {0.0, 2.0}) {
        // The second pass begins with a new scene but the same store, which is why the total at
        // the end is 3 items after the first pass and 6 after the second.
        LoadLevel(0);
        BoxOpenCanvas& chest = Chest();
        int closed = 0;
        chest.Init(
            3, [&] { ++closed; }, 4);
        ASSERT_TRUE(chest.IsOpen());
        for (int tap = 1; tap <= 3; ++tap) {
            chest.OnOpen();
            EXPECT_EQ(chest.GetCount(), 3 - tap);
            EXPECT_EQ(chest.Items().size(), size_t(tap));
        }
        engine->RunFor(pause);
        for (game::BoxItem* item : chest.Items())
            EXPECT_EQ(item->gameObject().activeSelf(), pause > 0) << "shown by the routine";
        // The first tap after the last reveal only completes the display, even when the routine
        // has already shown all tiles. Closing on it would let a quick fourth tap hide items the
        // player has not seen, so it takes the fifth to close and run the callback.
        chest.OnOpen();
        EXPECT_TRUE(chest.IsOpen()) << pause;
        EXPECT_EQ(closed, 0);
        for (game::BoxItem* item : chest.Items()) EXPECT_TRUE(item->gameObject().activeSelf());
        chest.OnOpen();
        EXPECT_FALSE(chest.IsOpen()) << pause;
        EXPECT_EQ(closed, 1);
        chest.OnOpen();
        chest.OnClose();
        EXPECT_EQ(closed, 1) << "the callback runs once";
        EXPECT_EQ(Items(Saves(), Catalogue().Entries().size()).size(), pause > 0 ? 6u : 3u);
    }
}

TEST_F(LevelFixture, EachRevealIsStoredAtItsTapAndStaysWithinTheChestsLimits) {
    struct Case {
        int level;
        int indexRarity;
    } cases[] = {{0, 1}, {0, 4}, {1, 1}, {2, 4}};
    for (const Case& c : cases) {
        LoadLevel(0);
        // Stored after the scene is loaded, so the chest has to take the level from the store when
        // Init runs. The scene itself stays that of level 0 in every case.
        Saves().AddInt("current_level", c.level);
        BoxOpenCanvas& chest = Chest();
        std::set<int> rarities;
        // Sixty rounds of three taps give 180 draws a case, the sample on which the check of the
        // rarest drop rests. The chest is not closed between rounds, so Init must also start
        // cleanly on one that is still open.
        for (int round = 0; round < 60; ++round) {
            chest.Init(3, nullptr, c.indexRarity);
            if (round == 0) {
                EXPECT_EQ(chest.GetProbability(),
                          game::DropTable(Catalogue(), c.level, c.indexRarity));
            }
            for (int tap = 0; tap < 3; ++tap) {
                // Taken anew before each tap, so the comparison shows that one tap stores exactly
                // one item and does not leave it for the closing of the chest.
                const auto before = Items(Saves(), Catalogue().Entries().size());
                chest.OnOpen();
                const int id = chest.DrawnIds().back();
                const game::EquipmentData& e = *Catalogue().Entry(id);
                ASSERT_LE(e.OpenLevel, c.level) << e.NameKey;
                ASSERT_LE(int(e.Rarity), c.indexRarity) << e.NameKey;
                // Holds even for the cases with limit 4: a high limit widens the table but does
                // not let legendary entries in.
                ASSERT_NE(e.Rarity, RarityEquipment::legendary) << e.NameKey;
                rarities.insert(int(e.Rarity));
                // In the store at once: one more item, of that entry, with its rarity.
                auto after = Items(Saves(), Catalogue().Entries().size());
                ASSERT_EQ(after.size(), before.size() + 1);
                // Copies are numbered from 0, so the newest one is the count less 1: with a count
                // of 3 it is copy 2. A repeated draw of the same entry therefore gets a key of its
                // own.
                const std::string unique = game::Inventory::UniqueId(
                    id, Saves().GetInt(game::Inventory::CountKey(id)) - 1);
                EXPECT_EQ(after[unique], game::RarityName(e.Rarity));
                EXPECT_EQ(chest.Items().back()->GetIcon(), e.Icon);
            }
        }
        int highest = 0;
        for (const auto& [id, w] : chest.GetProbability())
            highest = std::max(highest, int(Catalogue().Entry(id)->Rarity));
        EXPECT_EQ(*rarities.rbegin(), highest) << "the rarest the table holds does drop";
    }
}

TEST_F(LevelFixture, AStoreKilledInTheMiddleOfAChestKeepsEveryRevealedItemOnce) {
    LoadLevel(0);
    BoxOpenCanvas& chest = Chest();
    const size_t entries = Catalogue().Entries().size();
    // Copy 0 of entry 4 already exists, so a draw of that entry must become copy 1. Overwriting
    // copy 0 would leave fewer than the four items expected at the end.
    Saves().AddInt("equipment_item_id_4_count", 1);  // an item from before, under a drawn id too
    Saves().AddString("equipment_item_id_4_0_rare", "uncommon");
    chest.Init(3, nullptr, 4);
    engine::PlayerPrefs& prefs = engine->prefs();
    // The file as a kill just before each write would leave it.
    std::vector<std::map<std::string, std::string>> killed;
    std::vector<size_t> revealedAtKill;
    size_t revealed = 0;
    // Runs before the write it reports, so the copy holds what earlier writes left behind. The
    // lambda refers to local variables and has to be removed again before they go out of scope.
    prefs.SetWriteObserver([&](engine::PlayerPrefs::WriteStep, std::string_view) {
        killed.push_back(Items(game::Saves(*OpenCopyAsOnDisk(prefs.Path())), entries));
        revealedAtKill.push_back(revealed);
    });
    for (int tap = 0; tap < 3; ++tap) {
        chest.OnOpen();
        // Raised only after OnOpen has returned, so writes made during a tap are booked under the
        // reveals already finished. In the second tap the value is 1, and the file must then hold
        // 2 items: the old one and the first reveal.
        ++revealed;
    }
    prefs.SetWriteObserver(nullptr);
    // One more reading after the last tap, for a kill when all writes are done. With two writes
    // for each of three reveals, that makes at least 7 states.
    killed.push_back(Items(game::Saves(*OpenCopyAsOnDisk(prefs.Path())), entries));
    revealedAtKill.push_back(revealed);
    ASSERT_GE(killed.size(), 7u) << "two writes a reveal, and the end";
    const auto final = Items(Saves(), entries);
    ASSERT_EQ(final.size(), 4u);
    for (size_t k = 0; k < killed.size(); ++k) {
        // Every item revealed before the tap under way, none twice, none without its rarity.
        EXPECT_EQ(killed[k].size(), 1 + revealedAtKill[k]) << "kill at write " << k;
        for (const auto& [unique, rarity] : killed[k]) {
            EXPECT_TRUE(game::ParseRarity(rarity)) << unique << " at write " << k;
            // Each item found in a killed state must also be in the final one with the same
            // rarity; at() throws on a key that has vanished since, so a renumbered item fails
            // here too.
            EXPECT_EQ(final.at(unique), rarity) << unique;
        }
    }
}

TEST_F(LevelFixture, AChestWithNothingToDrawSaysSoAndItsCloseStillRunsTheCallback) {
    LoadLevel(0);
    BoxOpenCanvas& chest = Chest();
    int closed = 0;
    chest.Init(
        3, [&] { ++closed; }, -1);  // below every rarity: no entry can drop
    EXPECT_TRUE(chest.GetProbability().empty());
    // Three items were asked for, but with an empty table the count drops to 0. A single tap then
    // closes the chest, so the player is not held in front of reveals that cannot come.
    EXPECT_EQ(chest.GetCount(), 0);
    EXPECT_TRUE(engine->Find("Canvas/BoxOpenCanvas/Panel/Empty")->activeInHierarchy());
    chest.OnOpen();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(chest.IsOpen());
    EXPECT_TRUE(Items(Saves(), Catalogue().Entries().size()).empty());
    // The next chest is a normal one again.
    chest.Init(1, nullptr, 1);
    EXPECT_FALSE(engine->Find("Canvas/BoxOpenCanvas/Panel/Empty")->activeInHierarchy());
    chest.OnOpen();
    EXPECT_EQ(Items(Saves(), Catalogue().Entries().size()).size(), 1u);
}

TEST_F(LevelFixture, TheNewEquipmentPanelShowsALevelsEntriesOnceRarestFirst) {
    Saves().AddInt("current_level", 1);
    LoadLevel(1);
    auto* panel = Find<game::OpenEquipmentPanel>();
    int closed = 0;
    // The panel opens by itself some time after the start: still shut here, it must be open 1.1 s
    // later. The second visit waits 1.5 s, longer than that, before it concludes that the panel
    // stays shut.
    auto token = panel->Closed.Subscribe([&] { ++closed; });
    EXPECT_FALSE(panel->IsOpen());
    engine->RunFor(1.1);
    ASSERT_TRUE(panel->IsOpen());
    std::vector<int> shown;
    for (auto* item : panel->Items()) shown.push_back(int(item->GetRarity()));
    std::vector<int> expected;
    for (const auto& e : Catalogue().Entries())
        if (e.OpenLevel == 1) expected.push_back(int(e.Rarity));
    // Sorting through reverse iterators gives descending order, the rarest first. Only rarities
    // are compared, so entries of equal rarity may stand in either order.
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(shown, expected);
    panel->OnClose();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Saves().GetBool("first_open_level_1"));

    LoadLevel(1);
    panel = Find<game::OpenEquipmentPanel>();
    engine->RunFor(1.5);
    EXPECT_FALSE(panel->IsOpen()) << "shown once per level";
}

// Leaving a won level: the old level's keys and the next index land in one batch. A kill at any
// write leaves either the old level whole or the next one clean; gems, items and stage keys stay.
TEST_F(LevelFixture, LeavingALevelKilledAtEveryWriteLeavesTheOldLevelOrACleanNextOne) {
    game::Saves& saves = Saves();
    for (const char* site : {"barrack_0", "barrack_1", "barrack_2", "tower_0", "tower_1"}) {
        saves.AddBool(std::string(site) + "_open", true);
        saves.AddInt(std::string(site) + "_level", 3);
    }
    saves.AddBool("upgrade_item_0_is_buy", true);
    saves.AddBool("upgrade_item_2_is_buy", true);
    saves.AddLong("gem", 40);
    game::Inventory(saves).Add(2, RarityEquipment::rare);
    saves.AddBool("first_start_level_level_1", true);
    LoadLevel(0);
    // The gold is set after the level has loaded, so that the amount compared in every killed
    // state is exactly this one.
    saves.AddLong("gold", 900);
    engine::PlayerPrefs& prefs = engine->prefs();
    const auto kept = [](const game::Saves& s) {
        return std::make_tuple(s.GetLong("gem"), s.GetInt("equipment_item_id_2_count"),
                               s.GetString("equipment_item_id_2_0_rare"),
                               s.GetBool("first_start_level_level_1"));
    };
    const auto keptBefore = kept(saves);
    auto* winPanel = Find<game::WinPanel>();
    ASSERT_NE(winPanel, nullptr);
    // Without its start the panel would know no sites, and their keys would outlive the level. It
    // is activated by hand here because no battle has been won.
    engine->Find("Canvas/WinPanel")->SetActive(true);  // its start finds the sites
    Frames(1);

    enum class State { Old, New, Torn };
    // Sorts a store into three kinds. Old needs all five sites open at level 3, with the gold and
    // the upgrades in place; New needs all of them closed at level 0, no gold and index 1. A
    // mixture, say four sites cleared and one still open, is neither and counts as Torn.
    const auto stateOf = [](const game::Saves& s) {
        bool old = s.GetInt("current_level") == 0 && s.GetLong("gold") == 900 &&
                   s.GetBool("upgrade_item_0_is_buy") && s.GetBool("upgrade_item_2_is_buy");
        bool clean = s.GetInt("current_level") == 1 && s.GetLong("gold") == 0 &&
                     !s.GetBool("upgrade_item_0_is_buy") && !s.GetBool("upgrade_item_2_is_buy");
        for (const char* site : {"barrack_0", "barrack_1", "barrack_2", "tower_0", "tower_1"}) {
            const bool open = s.GetBool(std::string(site) + "_open");
            const int level = s.GetInt(std::string(site) + "_level");
            old = old && open && level == 3;
            clean = clean && !open && level == 0;
        }
        return old ? State::Old : clean ? State::New : State::Torn;
    };
    std::vector<State> atKill;
    int writes = 0;
    prefs.SetWriteObserver([&](engine::PlayerPrefs::WriteStep, std::string_view) {
        ++writes;
        auto disk = OpenCopyAsOnDisk(prefs.Path());
        const game::Saves s(*disk);
        atKill.push_back(stateOf(s));
        EXPECT_EQ(kept(s), keptBefore) << "kill at write " << writes;
    });
    winPanel->LeaveLevel(1);
    prefs.SetWriteObserver(nullptr);
    EXPECT_GE(writes, 17) << "every site's keys, the upgrades, the gold and the index";
    // Old is demanded at each write, the last included, because the observer runs ahead of it:
    // nothing of the batch may be visible until that write is done. The file is read once more
    // below, and only then may it be New.
    for (size_t k = 0; k < atKill.size(); ++k)
        EXPECT_EQ(atKill[k], State::Old) << "kill at write " << k + 1;
    auto afterDisk = OpenCopyAsOnDisk(prefs.Path());
    const game::Saves after(*afterDisk);
    EXPECT_EQ(stateOf(after), State::New);
    EXPECT_EQ(kept(after), keptBefore);
}

TEST_F(LevelFixture, EveryLevelLeadsOnAndIsHarderThanTheOneBefore) {
    struct Level {
        // The last level leads to itself: index 2 is followed by 2, so winning it does not point
        // to a level that is not there.
        int next;
        const char* key;
    } levels[] = {{1, "level_1"}, {2, "level_2"}, {2, "level_3"}};
    // The totals start at 0, so the first level must have a castle, posts and site prices above
    // zero, and each later one must exceed the level before it in all three.
    double lastCastle = 0, lastPosts = 0;
    int lastSitePrice = 0;
    for (int i = 0; i < 3; ++i) {
        LoadLevel(i);
        EXPECT_EQ(Find<game::WinPanel>()->GetIndexLevel(), levels[i].next) << i;
        const engine::Json battle =
            engine::Prefab::SaveComponent(*Find<game::BattleManager>(), nullptr);
        EXPECT_EQ(battle["_analyticsLevelKey"], levels[i].key) << i;
        const double castle = Find<game::BattleManager>()->GetEnemyCastle()->MaxHealth();
        double posts = 0;
        int sitePrices = 0;
        engine->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
            if (auto* cell = g.GetComponent<game::CellEnemy>())
                posts += engine::Prefab::SaveComponent(*cell, nullptr)["Health"].get<double>();
            if (auto* site = g.GetComponent<game::Building>()) sitePrices += site->GetPriceOpen();
        });
        EXPECT_GT(castle, lastCastle) << i;
        EXPECT_GT(posts, lastPosts) << i;
        EXPECT_GT(sitePrices, lastSitePrice) << i;
        lastCastle = castle;
        lastPosts = posts;
        lastSitePrice = sitePrices;
    }
}

}  // namespace

namespace {

TEST_F(LevelFixture, TheRewardPanelCreditsItsRewardsOnlyAtTheTapAfterTheLastTile) {
    LoadLevel(0);
    auto* panel = Find<game::RewardPanel>();
    ASSERT_NE(panel, nullptr);
    auto* gold = game::GoldCurrency::Instance();
    const int64_t before = gold->Value();
    std::vector<int64_t> added;
    auto token = gold->Added.Subscribe([&](int64_t n) { added.push_back(n); });
    // The first two rewards keep their default type and are credited as gold. Equipment and gems
    // are set explicitly, so one showing covers all three kinds.
    std::vector<game::Reward> rewards(4);
    rewards[0].count = 100;
    rewards[1].count = 50;
    rewards[2].typeReward = game::TypeReward::equipment;
    rewards[2].count = 1;
    rewards[2].valueText = "x1";
    rewards[2].id = 7;
    rewards[2].icon = "equipment/iron_cap";
    rewards[2].Rariry = "rare";
    rewards[3].typeReward = game::TypeReward::gem;
    rewards[3].count = 1500;
    panel->ShowPanel(rewards);
    ASSERT_TRUE(panel->IsOpen());
    // Closing is refused at 0.4 s and allowed at 0.9 s, after the last tile. An early tap must
    // neither pay out nor throw the rewards away.
    engine->RunFor(0.4);
    panel->OnClose();  // early: nothing is credited and the window stays
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(gold->Value(), before);
    engine->RunFor(0.5);
    ASSERT_TRUE(panel->IsTryClose());
    const auto tiles = panel->Items();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0]->CountText(), "100");
    EXPECT_EQ(tiles[2]->CountText(), "x1") << "the text stands instead of the count";
    EXPECT_EQ(tiles[2]->GetId(), 7);
    EXPECT_EQ(tiles[3]->CountText(), "1.5K");
    auto activeIcons = [&](const char* pool) {
        int n = 0;
        for (const auto& child : engine->Find(pool)->children()) n += child->activeSelf();
        return n;
    };
    panel->OnClose();
    EXPECT_FALSE(panel->IsOpen());
    // Two gold rewards arrive as two separate additions, 100 and then 50, not as one of 150. Each
    // sets off its own burst of coins, which the count of active icons relies on.
    EXPECT_EQ(added, (std::vector<int64_t>{100, 50}));
    EXPECT_EQ(gold->Value(), before + 150);
    EXPECT_EQ(game::GemCurrency::Instance()->Value(), 1500);
    EXPECT_EQ(Saves().GetString("equipment_item_id_7_0_rare"), "rare");
    // Counted straight after closing with no frame in between, so icons that finish their flight
    // cannot have gone back to the pool yet.
    const int coins = activeIcons("Canvas/PoolCurrencyGold");
    EXPECT_GE(coins, 24) << "two bursts of 12 to 14";
    EXPECT_LE(coins, 28);
    const int gems = activeIcons("Canvas/PoolCurrencyGem");
    EXPECT_GE(gems, 12);
    EXPECT_LE(gems, 14);
    panel->OnClose();
    EXPECT_EQ(gold->Value(), before + 150) << "credited once";
}

}  // namespace

namespace {

TEST_F(LevelFixture, AStoreChestOpensOnlyWhenTheGemsCoverItsPrice) {
    LoadLevel(0);
    // The offer is built into the loaded scene from data, and the chest window is given by its
    // path. No rarity limit is named, and the chest must then use the table for limit 4, as the
    // last check shows.
    const engine::Json offer = {{"name", "Offer"},
                                {"components",
                                 {{{"type", "ChestStoreItem"},
                                   {"_boxOpenCanvas", "Canvas/BoxOpenCanvas"},
                                   {"_count", 2},
                                   {"_price", 100},
                                   {"_analyticsParametr", "chest_small"}}}}};
    engine::GameObject& go = engine::Prefab::Build(*engine, *engine->scenes.activeScene(),
                                                   engine->Find("Canvas"), offer, "test");
    auto* item = go.GetComponent<game::ChestStoreItem>();
    ASSERT_NE(item, nullptr);
    auto* gems = game::GemCurrency::Instance();
    // One gem short of the price of 100: the purchase must leave the 99 alone and the chest shut.
    // The next gem makes it exactly enough, and the balance falls to 0, not below.
    gems->Add(99, false);
    item->OnBuy();
    EXPECT_EQ(gems->Value(), 99);
    EXPECT_FALSE(Chest().IsOpen());
    gems->Add(1, false);
    item->OnBuy();
    EXPECT_EQ(gems->Value(), 0);
    ASSERT_TRUE(Chest().IsOpen());
    EXPECT_EQ(Chest().GetCount(), 2);
    EXPECT_EQ(Chest().GetProbability(), game::DropTable(Catalogue(), 0, 4));
}

}  // namespace

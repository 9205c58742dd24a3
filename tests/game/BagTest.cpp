/*
 * Takes the equipment screen through wearing, levelling, filtering and merging, and checks the
 * saved values, the bonus totals and what is shown. A case usually stores items, opens the screen
 * and calls the handlers of its tiles and windows. A unique id is the catalogue id and a position,
 * such as 4_0, and positions close up when items are merged away. An id kept across a merge can
 * therefore name another item, and tiles are looked up again by id instead of being held.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "BagFixture.hpp"
#include "engine/anim/SkeletonAnimation.hpp"
#include "engine/ui/Image.hpp"
#include "equipment/EquipmentInfo.hpp"
#include "equipment/EquipmentRules.hpp"
#include "equipment/MergeEquipment.hpp"
#include "equipment/MergedPanel.hpp"
#include "equipment/SelectMergeEquipment.hpp"

namespace {

using game::EquipmentItem;
using game::RarityEquipment;
using R = RarityEquipment;

// Catalogue ids of the shipped entries the cases use.
constexpr int kShortSword = 0, kWoodClub = 1, kLeatherVest = 2, kStrawHat = 3, kIronSword = 4,
              kChainMail = 6, kIronCap = 7, kKnightBlade = 12, kCrown = 23;

class BagTest : public BagFixture {};

// One item to store and wear before the screen opens. The level is the stored one, counted from 0,
// so 0 is shown as level 1 and 9 is the top level, 10.
struct Worn {
    int id;
    RarityEquipment rarity;
    int level;
    int slot;  // 0 arm_1, 1 arm_2, 2 body, 3 hat
};

// One row of the table. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct Totals {
    const char* name;
    std::vector<Worn> worn;
    // global reward, crit chance, crit damage, damage, health, speed, super unit, time spawn
    std::vector<float> expected;
};

class WornSetTest : public BagFixture, public ::testing::WithParamInterface<Totals> {};

TEST_P(WornSetTest, SumsToTheEightPercentages) {
    // The items and their slots are written before Open, because the panel takes the worn set from
    // the save.
    for (const Worn& w : GetParam().worn) Wear(w.slot, Store(w.id, w.rarity, w.level));
    Open();
    const std::vector<float> got = Percentages();
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], GetParam().expected[i], 1e-4) << "percentage " << i;
    // The global reward is also stored under its own key, so it must agree with the live total.
    EXPECT_NEAR(saves().GetFloat("abilitie_global_reward"), GetParam().expected[0], 1e-4);
}

// Above stored level 0 the reward is min + (max - min) × (level + 1) / 10: the common short sword
// runs from 1 to 5, so stored level 1 gives 1 + 4 × 0.2 = 1.8 and level 9 gives 5. Stored level 0
// gives the plain minimum. In the two-item row the iron sword brings 7.5 damage and the chain mail
// the other 9.4, which makes 16.9.
INSTANTIATE_TEST_SUITE_P(Bag, WornSetTest,
                         ::testing::Values(Totals{"NothingWorn", {}, {0, 0, 0, 0, 0, 0, 0, 0}},
                                           Totals{"CommonAtStoredLevel0GivesMinAndNoBonus",
                                                  {{kShortSword, R::common, 0, 0}},
                                                  {1, 0, 0, 0, 0, 0, 0, 0}},
                                           Totals{"StoredLevel1IsTwoTenthsAboveMin",
                                                  {{kShortSword, R::common, 1, 0}},
                                                  {1.8f, 0, 0, 0, 0, 0, 0, 0}},
                                           Totals{"StoredLevel9GivesMax",
                                                  {{kShortSword, R::common, 9, 0}},
                                                  {5, 0, 0, 0, 0, 0, 0, 0}},
                                           Totals{"UncommonUnlocksItsFirstBonusOnly",
                                                  {{kIronSword, R::uncommon, 0, 0}},
                                                  {2, 0, 0, 7.5f, 0, 0, 0, 0}},
                                           Totals{"TwoItemsAddTheirBonusesOfOneKind",
                                                  {{kIronSword, R::uncommon, 0, 0},
                                                   {kChainMail, R::rare, 0, 2}},
                                                  {5, 0, 0, 16.9f, 7.5f, 0, 0, 0}},
                                           Totals{"LegendaryAtLevel9UnlocksFourBonusesAndMax",
                                                  {{kCrown, R::legendary, 9, 3}},
                                                  {25, 13.5f, 0, 0, 28.1f, 0, 15.8f, 13.5f}},
                                           Totals{"AFullSetInSlotOrder",
                                                  {{kShortSword, R::epic, 0, 0},
                                                   {kWoodClub, R::rare, 0, 1},
                                                   {kLeatherVest, R::uncommon, 0, 2},
                                                   {kStrawHat, R::common, 0, 3}},
                                                  {11, 2.5f, 25, 11.2f, 5, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BagTest, WearingTakingOffLevellingAndMergingEachRecompute) {
    const std::string sword = Store(kIronSword, R::uncommon);
    // Two more copies of the same entry and rarity are stored because a merge uses up three.
    Store(kIronSword, R::uncommon);
    Store(kIronSword, R::uncommon);
    game::EquipmentPanel& bag = Open(100);
    // Owning items is not enough: with nothing worn the totals stay at 0.
    EXPECT_FLOAT_EQ(bonuses->GetDamagePrecent(), 0);

    bag.MoveToSlot(Tile(sword));
    EXPECT_FLOAT_EQ(bonuses->GetDamagePrecent(), 7.5f);
    EXPECT_FLOAT_EQ(bonuses->GetGlobalRewardPrecent(), 2);
    EXPECT_EQ(saves().GetString("equipment_slot_0"), sword);

    Tile(sword)->OnOpenInfo();
    auto* info = Part<game::EquipmentInfo>("Info");
    ASSERT_TRUE(info && info->gameObject().activeSelf());
    EXPECT_EQ(info->GetPriceLevelUp(), 10);
    info->OnLevelUp();
    EXPECT_EQ(saves().GetInt(game::Inventory::LevelKey(sword)), 1);
    // The first level costs 10 of the 100 gems.
    EXPECT_EQ(wallet->Value(), 90);
    // The reward starts at 2 and grows by 0.6 for a shown level; stored level 1 is shown as 2, so
    // the result is 2 + 1.2 = 3.2.
    EXPECT_NEAR(bonuses->GetGlobalRewardPrecent(), 2 + 0.6f * 2, 1e-5);
    EXPECT_EQ(Label("Info/Panel/Level"), "Level 2/10");
    EXPECT_EQ(Label("Info/Panel/LevelUp/Price"), "13");

    bag.MoveToBag(Tile(sword));
    // Taking the item off clears both the totals and the saved slot, which becomes an empty
    // string.
    EXPECT_FLOAT_EQ(bonuses->GetDamagePrecent(), 0);
    EXPECT_FLOAT_EQ(bonuses->GetGlobalRewardPrecent(), 0);
    EXPECT_EQ(saves().GetString("equipment_slot_0"), "");

    // Merging the worn item takes it off; wearing the result gives the rare bonuses.
    bag.MoveToSlot(Tile(sword));
    ASSERT_TRUE(bag.MergeWhenPossible());
    EXPECT_FLOAT_EQ(bonuses->GetDamagePrecent(), 0);
    EXPECT_EQ(saves().GetString("equipment_slot_0"), "");
    // The return value is the number of items put on. The merged sword is the one item left, so it
    // is 1.
    ASSERT_EQ(bag.WearBestItems(), 1);
    // All three uncommon swords are gone, so the new rare one takes the first position and the id
    // 4_0 again.
    EXPECT_EQ(saves().GetString("equipment_slot_0"), "4_0");
    EXPECT_FLOAT_EQ(bonuses->GetDamagePrecent(), 7.5f);
    // Rare keeps the damage bonus and unlocks a second one, critical damage. The reward of 3 is
    // the rare minimum, as the level gained before the merge is not carried over.
    EXPECT_FLOAT_EQ(bonuses->GetCritDamagePrecent(), 18.8f);
    EXPECT_FLOAT_EQ(bonuses->GetGlobalRewardPrecent(), 3);
}

TEST_F(BagTest, LevelUpPricesAndTheTopLevel) {
    // The prices fit a rise of 30% rounded up at each step: 17 × 1.3 = 22.1 becomes 23, whereas
    // compounding without rounding would give 21.97 for that level.
    EXPECT_EQ((std::vector<int>{game::LevelUpPrice(10, 0), game::LevelUpPrice(10, 1),
                                game::LevelUpPrice(10, 2), game::LevelUpPrice(10, 3),
                                game::LevelUpPrice(10, 4)}),
              (std::vector<int>{10, 13, 17, 23, 30}));
    // Stored level 8 is one below the top, so a single level-up reaches the limit.
    const std::string hat = Store(kStrawHat, R::common, 8);
    Open(10000);
    Tile(hat)->OnOpenInfo();
    auto* info = Part<game::EquipmentInfo>("Info");
    info->OnLevelUp();
    EXPECT_EQ(saves().GetInt(game::Inventory::LevelKey(hat)), 9);
    EXPECT_TRUE(Find("Info/Panel/LevelUp")->activeSelf()) << "still shown, not pressable";
    EXPECT_EQ(Part<engine::Image>("Info/Panel/LevelUp")->sprite, "ui/button_buy_off");
    const int64_t gems = wallet->Value();
    // The second press has plenty of gems behind it, so the level limit alone must refuse it, and
    // before any gems are taken.
    info->OnLevelUp();
    EXPECT_EQ(saves().GetInt(game::Inventory::LevelKey(hat)), 9) << "no level above 10";
    EXPECT_EQ(wallet->Value(), gems);
    // Opening the window again is what replaces the switched-off button with the Max mark.
    Tile(hat)->OnOpenInfo();
    EXPECT_FALSE(Find("Info/Panel/LevelUp")->activeSelf());
    EXPECT_TRUE(Find("Info/Panel/Max")->activeSelf());
    EXPECT_EQ(Label("Info/Panel/MinReward"), "+5%");
}

TEST_F(BagTest, WithTooFewGemsALevelUpChangesNothing) {
    const std::string hat = Store(kStrawHat, R::common);
    // One gem short of the first price of 10.
    Open(9);
    Tile(hat)->OnOpenInfo();
    Part<game::EquipmentInfo>("Info")->OnLevelUp();
    // Level and wallet are both checked, since a refused purchase must not go through by half.
    EXPECT_EQ(saves().GetInt(game::Inventory::LevelKey(hat)), 0);
    EXPECT_EQ(wallet->Value(), 9);
    EXPECT_EQ(Part<engine::Image>("Info/Panel/LevelUp")->sprite, "ui/button_buy_off");
}

TEST_F(BagTest, ASecondHatSendsTheFirstToTheBag) {
    const std::string first = Store(kStrawHat, R::common), second = Store(kIronCap, R::uncommon);
    Wear(3, first);
    game::EquipmentPanel& bag = Open();
    game::EquipmentSlot* slot = bag.SlotFor(game::TypeEquipment::hat);
    std::vector<std::string> events;
    auto a = slot->Added.Subscribe([&] { events.push_back("Added"); });
    auto r = slot->Removed.Subscribe([&] { events.push_back("Removed"); });
    bag.MoveToSlot(Tile(second));
    // The old hat leaves before the new one enters, so listeners never see the slot's new item
    // announced while the old one still counts as worn.
    EXPECT_EQ(events, (std::vector<std::string>{"Removed", "Added"}));
    EXPECT_EQ(saves().GetString("equipment_slot_3"), second);
    EXPECT_FALSE(Tile(first)->IsEquip());
    EXPECT_EQ(Tile(first)->gameObject().parent(), bag.GetBag());
    EXPECT_TRUE(Tile(second)->IsEquip());
}

TEST_F(BagTest, FiltersKeepWornTilesAndTheBagShowsTheHighestRarityFirst) {
    const std::string wornSword = Store(kShortSword, R::common);
    const std::string sword = Store(kIronSword, R::rare);
    const std::string hat = Store(kStrawHat, R::epic);
    const std::string club = Store(kWoodClub, R::rare);
    Wear(0, wornSword);
    game::EquipmentPanel& bag = Open();
    // Reads the order from the bag's own children, which is the order on the screen. The worn
    // sword is missing from it because its tile sits in a slot.
    std::vector<std::string> order;
    for (const auto& child : bag.GetBag()->children())
        order.push_back(child->GetComponent<EquipmentItem>()->UniqueId());
    // Within rare, the iron sword with id 4 comes before the wood club with id 1.
    EXPECT_EQ(order, (std::vector<std::string>{hat, sword, club}))
        << "epic first, then rare by id from the highest";
    bag.Sorting(2);  // hat
    EXPECT_TRUE(Tile(hat)->gameObject().activeSelf());
    EXPECT_FALSE(Tile(sword)->gameObject().activeSelf());
    EXPECT_FALSE(Tile(club)->gameObject().activeSelf());
    EXPECT_TRUE(Tile(wornSword)->gameObject().activeSelf()) << "worn tiles stay in their slots";
    // Passing -1 lifts the filter, and the hidden sword shows again.
    bag.Sorting(-1);
    EXPECT_TRUE(Tile(sword)->gameObject().activeSelf());
}

TEST_F(BagTest, TheLookFollowsTheWornItemsOnThePortrait) {
    const std::string hat = Store(kCrown, R::legendary);
    Wear(3, hat);
    game::EquipmentPanel& bag = Open();
    bag.OnOpen();
    auto* portrait = Part<engine::SkeletonAnimation>("Window/CommanderPortrait");
    ASSERT_NE(portrait, nullptr);
    // Reads the attachment anew at each call, because moving the hat changes it between the two
    // checks.
    auto attachment = [&] { return portrait->skeleton.GetAttachment("hat"); };
    EXPECT_EQ(attachment(), "hat_crown");
    bag.MoveToBag(Tile(hat));
    // Without a hat the same place on the skeleton shows hair and is not left empty.
    EXPECT_EQ(attachment(), "commander_hair");
}

// The information window and the merge screens hold items by unique id: tiles rebuilt under
// them (each opening rebuilds them) are found again, and a removed item is let go.
TEST_F(BagTest, WindowsThatOutliveARebuildFindTheirItemAgain) {
    const std::string hat = Store(kStrawHat, R::common);
    game::EquipmentPanel& bag = Open();
    Tile(hat)->OnOpenInfo();
    bag.OnOpen();  // every tile rebuilt
    Frames(1);
    // The window was opened on a tile that no longer exists, so equipping works only if it finds
    // the new tile by unique id.
    Part<game::EquipmentInfo>("Info")->OnEquip();
    EXPECT_EQ(saves().GetString("equipment_slot_3"), hat);
    EXPECT_TRUE(Tile(hat)->IsEquip());

    // With nothing to merge or wear the helpers do nothing.
    BagFixture::TearDown();
    // The fixture is set up a second time inside one test to get an empty save. From here on, bag
    // and hat belong to the earlier scene and must not be used.
    BagFixture::SetUp();
    game::EquipmentPanel& empty = Open();
    EXPECT_FALSE(empty.MergeWhenPossible());
    EXPECT_EQ(empty.WearBestItems(), 0);
    EXPECT_TRUE(empty.GetEquipmentItems().empty());
}

TEST_F(BagTest, MergeScreenChoosesMaterialCountsUpAndClaims) {
    std::vector<std::string> rare;
    // The four rare blades get levels 0 to 3, which later tells which of them was left over. Their
    // ids are 12_0 to 12_3, and the common one becomes 12_4.
    for (int i = 0; i < 4; ++i) rare.push_back(Store(kKnightBlade, R::rare, i));
    const std::string common = Store(kKnightBlade, R::common);
    game::EquipmentPanel& bag = Open();
    auto* select = Part<game::SelectMergeEquipment>("SelectMerge");
    auto* merge = Part<game::MergeEquipment>("Merge");
    auto* result = Part<game::MergedPanel>("Merged");
    // In the selection list OnOpenInfo chooses a tile for merging instead of opening the
    // information window.
    select->OnOpen();
    EXPECT_FALSE(Find("Window")->activeSelf());
    Tile(rare[0])->OnOpenInfo();  // the base
    ASSERT_TRUE(merge->gameObject().activeSelf());
    // Looks the tile up at each call, so no tile pointer is kept between steps.
    auto marker = [&](const std::string& uid, const char* name) {
        return Tile(uid)->gameObject().FindChild(name)->activeSelf();
    };
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(marker(rare[size_t(i)], "TryUse")) << i;
    EXPECT_FALSE(marker(common, "TryUse"));
    EXPECT_TRUE(marker(common, "Shadow"));

    Tile(common)->OnOpenInfo();
    EXPECT_EQ(merge->GetCountEquipItem(), 0) << "another rarity is no material";
    Tile(rare[1])->OnOpenInfo();
    Tile(rare[2])->OnOpenInfo();
    Tile(rare[3])->OnOpenInfo();
    // The base is not counted, so two materials fill the merge and the third choice changes
    // nothing.
    EXPECT_EQ(merge->GetCountEquipItem(), 2);
    EXPECT_FALSE(Tile(rare[3])->IsMergeEqip()) << "a third material is refused";
    // Slot0 holds the base and Slot1 the first material.
    Part<game::MergeEquipmentItem>("Merge/Slot0")->OnRemove();
    EXPECT_EQ(merge->GetCountEquipItem(), 2) << "the base cannot be taken out";
    Part<game::MergeEquipmentItem>("Merge/Slot1")->OnRemove();
    EXPECT_EQ(merge->GetCountEquipItem(), 1);
    // The freed place goes to the level 3 blade. The merge now uses the blades of levels 0, 2 and
    // 3, and the one of level 1 stays out.
    Tile(rare[3])->OnOpenInfo();
    EXPECT_EQ(merge->GetCountEquipItem(), 2);
    EXPECT_EQ(Part<engine::Image>("Merge/MergeButton")->sprite, "ui/icon_merge");
    EXPECT_EQ(Label("Merge/CurrentReward"), "+3%");
    EXPECT_EQ(Label("Merge/NewReward"), "+5%");

    merge->OnMerge();
    ASSERT_TRUE(result->gameObject().activeSelf());
    std::vector<std::string> shown;
    for (int f = 0; f < 180; ++f) {
        Frames(1);
        const std::string t = Label("Merged/GlobalReward");
        // Notes a label only when it differs from the last one noted, so 180 frames shrink to the
        // sequence of values. It also shows that the count goes up in whole steps and stays at the
        // end value.
        if (shown.empty() || shown.back() != t) shown.push_back(t);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"+3%", "+4%", "+5%"}));
    EXPECT_EQ(Label("Merged/Banner/Rare"), "Epic");

    bag.CreatedItems();  // the tiles rebuilt before the claim change nothing
    result->OnClose();
    // Five blades less the three used plus one result leaves three. The old 12_1 moves to 12_0,
    // the common 12_4 to 12_1, and the new epic one goes last as 12_2.
    game::Inventory inventory(saves());
    ASSERT_EQ(inventory.Count(kKnightBlade), 3);
    EXPECT_EQ(inventory.Rarity("12_0"), R::rare);
    EXPECT_EQ(inventory.Level("12_0"), 1) << "the unused rare item (level 1) is first now";
    EXPECT_EQ(inventory.Rarity("12_1"), R::common);
    EXPECT_EQ(inventory.Rarity("12_2"), R::epic);
    // The result starts at level 0 even though its materials had levels.
    EXPECT_EQ(inventory.Level("12_2"), 0);
    EXPECT_TRUE(select->gameObject().activeSelf()) << "back to the selection list";
    EXPECT_FALSE(merge->gameObject().activeSelf());
    EXPECT_EQ(bag.GetEquipmentItems().size(), 3u);
    // After the claim the tiles are still in merge mode and lie in the selection list's container,
    // not in the bag.
    for (const auto& t : bag.GetEquipmentItems()) {
        EXPECT_TRUE(t->IsMerge());
        EXPECT_EQ(t->gameObject().parent(), select->GetContainer());
    }
}

TEST(PrecentTextTest, ShortestTextWithAPointInEveryLanguage) {
    // Setting the global locale returns the one that was active, which is kept for restoring at
    // the end. The classic locale is also what remains if the German one cannot be created.
    const std::locale before = std::locale::global(std::locale::classic());
    try {
        // German writes a decimal comma and groups thousands with a point, so text that followed
        // the global locale could read "+2,5%" or "+1.000%".
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::exception&) {
        // No German locale installed: the text is checked under the classic one.
    }
    EXPECT_EQ(game::PrecentText(5), "+5%");
    EXPECT_EQ(game::PrecentText(2.5f), "+2.5%");
    // The nearest float to 1.8 is about 1.79999995, so this needs the shortest text that still
    // stands for the same float.
    EXPECT_EQ(game::PrecentText(1.8f), "+1.8%");
    EXPECT_EQ(game::PrecentText(1000), "+1000%");
    EXPECT_EQ(game::PrecentText(0), "+0%");
    // The locale belongs to the whole process, so leaving it changed would reach the tests that
    // run afterwards.
    std::locale::global(before);
}

}  // namespace

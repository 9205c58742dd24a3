/*
 * Tests the upgrade screen from purchase to effect: buying an item takes gold, stores a flag,
 * hides the item and changes the stats of the barracks and towers it lists. Most tests build a
 * small field with two barracks and two towers, then a screen from JSON whose items find their
 * sites by object name, so the sites must exist and have restored before the screen is built. A
 * restart is played by Reboot, after which sites and screen are made again over the same saves.
 * The last test loads a real level instead, to check a building's own panel while it is showing.
 */
#include "LevelFixture.hpp"
#include "MetaFixture.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"
#include "engine/Prefab.hpp"
#include "foundation/FormatDigits.hpp"
#include "meta/UpgradeItem.hpp"
#include "meta/UpgradePanel.hpp"

namespace {

using engine::Json;
using game::UpgradeItem;
using game::UpgradePanel;

class UpgradesTest : public MetaFixture {
  protected:
    // Lays out the field and points b0, b1, t0 and t1 at it. It must run again after each Reboot,
    // because the earlier pointers belong to the field that is gone. The open flag is saved before
    // the towers are made, so tower 0 restores as open, while tower 1 has no flag and stays
    // closed; the frame at the end gives them time to restore.
    void Sites() {
        b0 = Site(0, 3);
        b1 = Site(1, 5);
        saves().AddBool("tower_0_open", true);
        t0 = MakeTower({0, -8, 0}, {}, 0);
        t1 = MakeTower({3, -8, 0}, {}, 1);  // closed
        Frames(1);
    }
    void SetUp() override {
        MetaFixture::SetUp();
        Sites();
    }
    // Takes the fields by value, so the two paths are added to a copy. Those paths hold only while
    // Panel hangs its items under Upgrades/Window/List; a change to that tree must be made in both
    // places.
    static Json Item(const std::string& name, Json fields) {
        fields["_price"] = "Upgrades/Window/List/" + name + "/Price";
        fields["_description"] = "Upgrades/Window/List/" + name + "/Description";
        // Json::array is spelled out so that a list with a single entry is plainly an array,
        // whatever the braces inside it look like.
        return {{"name", name},
                {"components", Json::array({fields})},
                {"children",
                 Json::array({{{"name", "Price"}, {"components", {{{"type", "Text"}}}}},
                              {{"name", "Description"}, {"components", {{{"type", "Text"}}}}}})}};
    }
    // An upgrade screen holding `items`, opened once its sites have restored.
    UpgradePanel* Panel(const std::vector<Json>& items) {
        Json list = Json::array(), names = Json::array();
        for (const Json& item : items) {
            list.push_back(item);
            names.push_back("Upgrades/Window/List/" + item["name"].get<std::string>());
        }
        // The brace depth decides the JSON kind: a pair of a string key and a value is a member, a
        // list of such pairs is an object, and one more level round that object makes an array
        // holding it. Dropping a level here would turn the components array into a bare object.
        const Json node = {
            {"name", "Upgrades"},
            {"components",
             {{{"type", "UpgradePanel"}, {"_panel", "Upgrades/Window"}, {"_upgradeItems", names}}}},
            {"children",
             {{{"name", "Window"},
               {"active", false},
               {"children", {{{"name", "List"}, {"children", list}}}}}}}};
        auto& root =
            engine::Prefab::Build(*engine, *engine->scenes.activeScene(), nullptr, node, "test");
        Frames(2);
        return root.GetComponent<UpgradePanel>();
    }
    // The index follows the order in which the items were given to Panel, not the price order of
    // SortedItems.
    UpgradeItem* ItemOf(UpgradePanel* panel, size_t i) { return panel->GetUpgradeItems()[i].Get(); }

  public:
    // Public because the check functions in the table below are lambdas that reach these through
    // an UpgradesTest reference, where protected members of the base would be out of reach.
    game::Barrack *b0 = nullptr, *b1 = nullptr;
    game::Tower *t0 = nullptr, *t1 = nullptr;
};

// Each kind's effect, description and analytics value; a factor's integer part multiplies,
// the waiting time divides by the factor itself.
TEST_F(UpgradesTest, KindsChangeTheirStatAndNameThemselves) {
    struct Case {
        const char* type;
        Json barracks, towers;
        float factor;
        const char* description;
        const char* analytics;
        std::function<void(UpgradesTest&)> check;
    };
    const Case cases[] = {
        {"UpgradeDamageItem",
         {"Barrack_0"},
         {"Tower_0"},
         2,
         "x2 damage (Barracks 1)",
         "Barracks1_Damage_X2",
         [](UpgradesTest& t) {
             // Damage starts at 10, so a factor of 2 gives 20 for both listed sites. Barrack 1 is
             // not listed and must keep its 10.
             EXPECT_FLOAT_EQ(t.b0->Damage(), 20);
             EXPECT_FLOAT_EQ(t.t0->Damage(), 20);
             EXPECT_FLOAT_EQ(t.b1->Damage(), 10);
         }},
        {"UpgradeDamageItem",
         {"Barrack_0"},
         Json::array(),
         2.5f,
         "x2.5 damage (Barracks 1)",
         "Barracks1_Damage_X2.5",
         [](UpgradesTest& t) { EXPECT_FLOAT_EQ(t.b0->Damage(), 20) << "doubled, not x2.5"; }},
        {"UpgradeDamageItem",
         {"Barrack_0", "Barrack_1"},
         Json::array(),
         2,
         "x2 damage of all barracks",
         "All_Damage_X2",
         [](UpgradesTest& t) { EXPECT_FLOAT_EQ(t.b1->Damage(), 20); }},
        {"UpgradeHealthItem",
         {"Barrack_0", "Barrack_1"},
         Json::array(),
         3,
         "x3 health of all barracks",
         "All_HP_X3",
         [](UpgradesTest& t) { EXPECT_FLOAT_EQ(t.b1->Health(), 180); }},
        {"UpgradeRewardAttackItem",
         Json::array(),
         {"Tower_1"},
         2,
         "x2 gold per hit (Tower 2)",
         "Tower2_Profit_X2",
         [](UpgradesTest& t) {
             // Tower 1 is still closed, yet its reward doubles from 5 to 10: the upgrade does not
             // wait for the site to open. Barrack 0 is not listed and keeps its 3.
             EXPECT_EQ(t.t1->Reward(), 10);
             EXPECT_EQ(t.b0->Reward(), 3);
         }},
        {"UpgradeTimeSpawnItem",
         {"Barrack_1", "Barrack_0"},
         Json::array(),
         1.25f,
         "x1.25 summoning speed (Barracks 2)",
         "Barracks2_Spawn_X1.25",
         [](UpgradesTest& t) {
             // Both barracks wait 4 by default, and 4 / 1.25 is 3.2. The description names only
             // Barracks 2, the first site listed, although both are changed.
             EXPECT_FLOAT_EQ(t.b0->Delay(), 4 / 1.25f);
             EXPECT_FLOAT_EQ(t.b1->Delay(), 3.2f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analytics);
        // The description and analytics texts are read through StatUpgradeItem, so the cast also
        // proves that the type name in the JSON built an item of that family.
        auto* item = dynamic_cast<game::StatUpgradeItem*>(
            ItemOf(Panel({Item("A", {{"type", c.type},
                                     {"_id", 0},
                                     {"_initPrice", 100},
                                     {"_barracks", c.barracks},
                                     {"_towers", c.towers},
                                     {"_precentUpgrade", c.factor}})}),
                   0));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->DescriptionText(), c.description);
        EXPECT_EQ(item->AnalyticsValue(), c.analytics);
        // Exactly the price: having just enough must count as enough, and it leaves 0.
        gold->SetValue(100);
        item->OnBuy();
        EXPECT_EQ(gold->Value(), 0);
        c.check(*this);
        // A fresh field for the next case.
        saves().DeleteSaves();
        // The saves are cleared before the restart. Each case uses id 0, so a purchase flag that
        // survived would bring the next item back as already bought. Sites then writes the open
        // flag of tower 0 again.
        Reboot();
        Sites();
    }
}

TEST_F(UpgradesTest, APurchaseIsStoredHidesTheItemAndComesBackWithTheLevel) {
    const Json item = Item("A", {{"type", "UpgradeDamageItem"},
                                 {"_id", 7},
                                 {"_initPrice", 150},
                                 {"_barracks", {"Barrack_0"}},
                                 {"_precentUpgrade", 2}});
    UpgradePanel* panel = Panel({item});
    UpgradeItem* a = ItemOf(panel, 0);
    int purchased = 0;
    auto sub = a->Purchased.Subscribe([&] { ++purchased; });
    // One short of the price of 150: the purchase must be refused with neither the gold nor the
    // flag touched.
    gold->SetValue(149);
    EXPECT_FALSE(a->CheckTryUpgrade());
    a->OnBuy();
    EXPECT_EQ(gold->Value(), 149);
    EXPECT_FALSE(saves().GetBool("upgrade_item_7_is_buy"));
    gold->SetValue(160);
    EXPECT_TRUE(a->CheckTryUpgrade());
    a->OnBuy();
    // The second call must do nothing: 160 - 150 leaves 10, and the event is raised once.
    a->OnBuy();
    EXPECT_EQ(gold->Value(), 10) << "bought once";
    EXPECT_EQ(purchased, 1);
    EXPECT_FALSE(a->gameObject().activeSelf());
    // Reads what has reached storage through separate Saves objects, so a purchase kept only in
    // memory would fail here.
    auto disk = OnDisk();
    EXPECT_TRUE(game::Saves(*disk).GetBool("upgrade_item_7_is_buy"));
    EXPECT_EQ(game::Saves(*disk).GetLong("gold"), 10) << "paid in the same transaction";
    EXPECT_EQ(UpgradePanel::StoredKeys(engine->prefs()),
              std::vector<std::string>{"upgrade_item_7_is_buy"});

    Reboot();
    Sites();
    // The same item definition is used after the restart, since its id is what ties it to the
    // stored flag. The old panel pointer is replaced along with the field.
    panel = Panel({item});
    EXPECT_FLOAT_EQ(b0->Damage(), 20) << "applied again once the site restored";
    EXPECT_TRUE(ItemOf(panel, 0)->GetIsBuy());
    panel->RemoveSave();
    EXPECT_FALSE(saves().GetBool("upgrade_item_7_is_buy"));
}

TEST_F(UpgradesTest, TheListShowsUnboughtItemsByPriceAndTheBoughtLast) {
    // The flag is stored before the panel exists, so item 3 comes up as already bought.
    saves().AddBool("upgrade_item_3_is_buy", true);
    auto dmg = [](const char* name, int id, int price) {
        return Item(name, {{"type", "UpgradeDamageItem"},
                           {"_id", id},
                           {"_initPrice", price},
                           {"_barracks", {"Barrack_0"}},
                           {"_precentUpgrade", 2}});
    };
    UpgradePanel* panel =
        Panel({dmg("P300", 0, 300), dmg("P100", 1, 100), dmg("P200", 2, 200), dmg("B50", 3, 50)});
    gold->SetValue(150);
    panel->OnOpen();
    std::vector<int64_t> order;
    for (const auto& item : panel->SortedItems()) order.push_back(item->GetInitPrice());
    // The bought item goes last although its price of 50 is the lowest; price orders only the
    // unbought ones.
    EXPECT_EQ(order, (std::vector<int64_t>{100, 200, 300, 50}));
    EXPECT_EQ(engine->Find("Upgrades/Window/List/P100")->SiblingIndex(), 0);
    EXPECT_FALSE(engine->Find("Upgrades/Window/List/B50")->activeSelf());
    // 100 is affordable: no upgrade waits for an ad; with 50 gold the cheapest one does.
    EXPECT_EQ(panel->CheckAdUpgradeItem(), nullptr);
    gold->SetValue(50);
    // 50 gold would cover B50, but that one is already bought and does not count. P100, second in
    // the order given, is the cheapest still for sale.
    EXPECT_EQ(panel->CheckAdUpgradeItem(), ItemOf(panel, 1));
}

// A construction for a site that is already ordered or open would take gold for nothing.
TEST_F(UpgradesTest, AConstructionIsOfferedOnlyForAnIdleClosedSite) {
    UpgradePanel* panel = Panel({Item("Open", {{"type", "AddConstructionUpgradeItem"},
                                               {"_id", 0},
                                               {"_initPrice", 50},
                                               {"_building", "Tower_0"}}),
                                 Item("Closed", {{"type", "AddConstructionUpgradeItem"},
                                                 {"_id", 1},
                                                 {"_initPrice", 50},
                                                 {"_building", "Tower_1"}})});
    UpgradeItem* open = ItemOf(panel, 0);
    UpgradeItem* closed = ItemOf(panel, 1);
    // Ten times the price of either item, so a refusal below can only come from the state of the
    // site.
    gold->SetValue(500);
    EXPECT_FALSE(open->CheckTryUpgrade());
    open->OnBuy();
    EXPECT_EQ(gold->Value(), 500);
    EXPECT_FALSE(open->GetIsBuy());

    t1->Buy(*gold);  // ordered by hand: the commander is on his way
    // Taken after the order has been paid, so that the later comparison sees only what the upgrade
    // item itself might take.
    const int64_t afterOrder = gold->Value();
    ASSERT_TRUE(t1->GetIsBuilding() || t1->GetIsOpen());
    EXPECT_FALSE(closed->CheckTryUpgrade());
    closed->OnBuy();
    EXPECT_EQ(gold->Value(), afterOrder);
    EXPECT_FALSE(closed->GetIsBuy());
}

TEST_F(UpgradesTest, AConstructionBuildsTheClosedSite) {
    UpgradePanel* panel = Panel({Item("Closed", {{"type", "AddConstructionUpgradeItem"},
                                                 {"_id", 1},
                                                 {"_initPrice", 50},
                                                 {"_building", "Tower_1"}})});
    gold->SetValue(60);
    ItemOf(panel, 0)->OnBuy();
    // Only the item's own 50 is charged, 60 - 50; the site's normal price is not taken on top.
    EXPECT_EQ(gold->Value(), 10);
    EXPECT_TRUE(ItemOf(panel, 0)->GetIsBuy());
    EXPECT_TRUE(RunUntil([&] { return t1->GetIsOpen(); }, 5) >= 0);
}

}  // namespace

namespace {

// A global upgrade bought while a building's upgrade panel shows that building: the panel shows
// the new stat at once, not only when it is opened again.
TEST_F(LevelFixture, AGlobalUpgradeRedrawsTheBuildingUpgradePanelThatIsShowing) {
    struct Case {
        const char* item;      // in the level's upgrade screen
        const char* building;  // the one it lists
        const char* label;     // the stat on the building's panel
        float factor;
    } cases[] = {
        {"Damage", "Barrack_1", "Canvas/UpgradeBarrackPanel/Body/Damage/Value", 2},
        {"Reward", "Tower_1", "Canvas/UpgradeTowerPanel/Body/Reward/Value", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The flags are written before the level loads, because the sites read them as they
        // restore. They are needed on each pass, since the saves are deleted at its end.
        for (const char* site : {"barrack_0", "barrack_1", "barrack_2", "tower_0", "tower_1"})
            Saves().AddBool(std::string(site) + "_open", true);
        LoadLevel(0);
        engine->RunFor(0.2);  // the sites restore, then the upgrades
        auto* building = engine->Find(c.building)->GetComponent<game::Building>();
        ASSERT_NE(building, nullptr);
        game::UpgradeBuildingPanel* panel = building->UpgradePanel();
        panel->Open(*building, building->PointUpgrade());
        engine->RunFor(0.5);
        ASSERT_TRUE(panel->IsShown());
        // Looks the label up again on each call, so the same check reads the text before and after
        // the purchase.
        const auto shown = [&] {
            return engine->Find(c.label)->GetComponent<engine::Text>()->text;
        };
        const float before =
            std::string(c.item) == "Damage" ? building->Damage() : float(building->Reward());
        EXPECT_EQ(shown(), game::FormatDigits::Format(int64_t(before)));
        auto* item = engine->Find(std::string("UpgradeScreen/Window/Panel/List/") + c.item)
                         ->GetComponent<UpgradeItem>();
        Find<game::GoldCurrency>()->SetValue(item->GetInitPrice());
        item->OnBuy();
        ASSERT_TRUE(item->GetIsBuy());
        // No frame runs between OnBuy and this line, so the redraw has to happen within the
        // purchase itself. A panel that refreshed on its next update would still show the old
        // number.
        EXPECT_EQ(shown(), game::FormatDigits::Format(int64_t(before * c.factor)));
        EXPECT_TRUE(panel->IsShown());
        // Without this the second pass would load the level with the first upgrade already bought.
        Saves().DeleteSaves();
    }
}

}  // namespace

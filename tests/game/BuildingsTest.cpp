/*
 * Checks barracks, towers, their cells and the routing of taps by making live sites in a running
 * engine, stepping it frame by frame and reading stats, gold and saves afterwards. A site that
 * must start open has its keys stored before it is made, since stored state reaches it when the
 * scene starts. The commander links a purchase to an open site: the order joins his targets, he
 * walks to the marker, and only then does the building time run. Without a bonus, spawning and
 * shooting follow a 4 s cycle, so run lengths are picked to hold a known number of cycles, and
 * times are compared within a frame or two. Tables of cases cover loading, super warriors, buying
 * and the gold marker; the single tests each follow one sequence.
 */
#include <cmath>

#include "BuildingsFixture.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/Projectile.hpp"
#include "buildings/BarrckCell.hpp"
#include "buildings/PoopupBarrack.hpp"
#include "buildings/TowerCell.hpp"
#include "buildings/WorldTapRouter.hpp"
#include "engine/Engine.hpp"
#include "engine/Tween.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

using namespace game;
using engine::Vec3;

namespace {

class BuildingsTest : public BuildingsFixture {
  protected:
    // Appends to the list kept in the test and hands over the whole list again, so a second call
    // repeats the earlier entries. SuperTest depends on the repeat not adding up: with kind 2 at
    // 20 percent, base damage 10 must become 12, not 14.
    void Bonus(int kind, float precent) {
        bonuses.push_back({{kind, "", ""}, precent});
        field.bonuses->AddAbilities(bonuses);
    }
    // Writes the keys a built site restores from, such as barrack_0_open and barrack_0_level. The
    // kind must be the lower-case prefix of the key and the id must match the one the site is made
    // with. No order key is written, so the site comes back with nothing pending.
    void StoreOpen(const char* kind, int id, int level) {
        saves().AddBool(std::string(kind) + "_" + std::to_string(id) + "_open", true);
        saves().AddInt(std::string(kind) + "_" + std::to_string(id) + "_level", level);
    }
    // Game times at which the battle manager got a new warrior, over `seconds`.
    std::vector<double> SpawnTimes(double seconds) {
        std::vector<double> times;
        size_t seen = field.manager->Units().size();
        // Steps at 60 frames a second; 10.5 s makes 630 frames. The times are readings of the
        // engine's clock, not offsets from this call, so tests that expect 3.0 or 4.0 must call it
        // before any other frame has run.
        for (int i = 0; i < int(seconds * 60); ++i) {
            engine->Frame(1.0f / 60);
            const size_t now = field.manager->Units().size();
            if (now > seen) times.push_back(engine->time.time);
            // Updated on a fall as well as a rise, so a warrior who joins after another has left
            // the list is still noticed. Two who join in the same frame give one time.
            seen = now;
        }
        return times;
    }
    int ArrowsInFlight() const {
        int n = 0;
        engine->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
            // An arrow already marked for destruction can still be visited in the scene, so it is
            // left out; otherwise a landed arrow would count as flying.
            if (g.GetComponent<Arrow>() && !g.destroyPending()) ++n;
        });
        return n;
    }
    std::vector<Abilities> bonuses;
};

// One upgrade per stored level, in single precision with ⌈⌉: the same steps as a purchase.
struct LoadCase {
    bool tower;
    int level;
    float damage;
    // The tower branch of the test does not read it, and the tower row holds 0 there.
    float health;  // barracks only
    int reward;
    int price;
};

class LoadTest : public BuildingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, RestoresStatsAndPriceFromTheStoredLevel) {
    const LoadCase c = GetParam();
    if (c.tower) {
        StoreOpen("tower", 0, c.level);
        Tower* tower = MakeTower();
        Frames(1);  // sites restore when the scene starts
        ASSERT_TRUE(tower->GetIsOpen());
        EXPECT_FLOAT_EQ(tower->Damage(), c.damage);
        EXPECT_EQ(tower->Reward(), c.reward);
        EXPECT_EQ(tower->PriceUpgrade(), c.price);
    } else {
        StoreOpen("barrack", 0, c.level);
        Barrack* barrack = MakeBarrack();
        Frames(1);
        ASSERT_TRUE(barrack->GetIsOpen());
        EXPECT_FLOAT_EQ(barrack->Damage(), c.damage);
        EXPECT_FLOAT_EQ(barrack->Health(), c.health);
        EXPECT_EQ(barrack->Reward(), c.reward);
        EXPECT_EQ(barrack->PriceUpgrade(), c.price);
    }
}

// Rows 0 to 2 follow one barrack through two upgrades: damage 10, 11, 13 and price 100, 117, 137.
// The tower row at level 2 shares damage 13 and price 137 but has a reward of 7 against the
// barrack's 5, so the two kinds differ in reward alone.
INSTANTIATE_TEST_SUITE_P(Levels, LoadTest,
                         ::testing::Values(LoadCase{false, 0, 10, 60, 3, 100},
                                           LoadCase{false, 1, 11, 66, 4, 117},
                                           LoadCase{false, 2, 13, 73, 5, 137},
                                           LoadCase{true, 2, 13, 0, 7, 137}),
                         [](const auto& info) {
                             return std::string(info.param.tower ? "Tower" : "Barrack") + "Level" +
                                    std::to_string(info.param.level);
                         });

TEST_F(BuildingsTest, StoredMaximumLevelLoadsAsMaximum) {
    // The two levels bracket the limit: 14 is still below it, while 16 lies past the 15 that
    // MarkerTest uses for a site at its maximum and must still count as maximum, not as an
    // upgradable site.
    StoreOpen("barrack", 0, 16);
    StoreOpen("barrack", 1, 14);
    Barrack* above = MakeBarrack();
    Barrack* below = MakeBarrack({3, -5, 0}, {}, 1);
    Frames(1);
    EXPECT_TRUE(above->IsMaxLvl());
    EXPECT_FALSE(below->IsMaxLvl());
}

TEST_F(BuildingsTest, SpawnBonusShortensTheCycleToThreeSeconds) {
    // Kind 6 takes a percentage off the spawn cycle: 4 s less 25 percent is 3 s. A run of 10.5 s
    // then holds warriors at about 3, 6 and 9 s, which is why at least three times are asked for.
    Bonus(6, 25);
    StoreOpen("barrack", 0, 0);
    Barrack* barrack = MakeBarrack();
    const std::vector<double> times = SpawnTimes(10.5);
    ASSERT_GE(times.size(), 3u);
    EXPECT_NEAR(times[0], 3.0, 2.0 / 60) << "the first warrior comes one cycle after the start";
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 3.0, 1.5 / 60);
    auto* panel = barrack->gameObject().FindChild("DelayPanel")->GetComponent<DelayPanel>();
    EXPECT_FLOAT_EQ(panel->GetTime(), 3.0f);
    EXPECT_EQ(barrack->GetSummonedCount(), int(times.size()));
}

TEST_F(BuildingsTest, SpawnBonusOfAHundredPercentOrMoreKeepsAShortPositiveCycle) {
    // Taken literally, 150 percent off 4 s gives -2 s, a cycle that could not be waited for. The
    // lower bound kMinCycle must apply instead, and the gaps must stay above 0.2 s so that
    // warriors do not pour out on every frame.
    Bonus(6, 150);
    StoreOpen("barrack", 0, 0);
    Barrack* barrack = MakeBarrack();
    EXPECT_FLOAT_EQ(barrack->CycleTime(), Building::kMinCycle);
    const std::vector<double> times = SpawnTimes(3);
    ASSERT_GE(times.size(), 4u) << "warriors keep coming";
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], 0.2);
}

TEST_F(BuildingsTest, DelayPanelFillsOverItsTimeAndTreatsNoTimeAsFull) {
    auto& holder =
        FromTemplate("templates/DelayPanel", "Panel", {0, 0, 0}, {{"type", "DelayPanel"}});
    auto* panel = holder.GetComponent<DelayPanel>();
    engine::GameObject* bar = holder.FindChild("Bar");
    auto* fill = holder.GetComponentInChildren<engine::Image>(true);
    panel->Activate(1.0f);
    EXPECT_TRUE(bar->activeSelf());
    engine->RunFor(0.5);
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.05f);
    // Together with the first half second this makes 1.1 s, just past the 1 s asked for, so the
    // bar must have hidden itself by now.
    engine->RunFor(0.6);
    EXPECT_FALSE(bar->activeSelf());
    // Elapsed time over a total of 0 would be undefined, and over -3 it would be negative. Both
    // must end at once with a full picture and a hidden bar, without a frame being run.
    for (float t : {0.0f, -3.0f}) {
        panel->Activate(t);
        EXPECT_FALSE(bar->activeSelf()) << t;
        EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f) << t;
    }
}

// A super warrior doubles the barrack's values; the equipment bonus comes from the undoubled ones.
struct SuperCase {
    float superChance;
    float damage;
    double health;
    float scale;
};

class SuperTest : public BuildingsTest, public ::testing::WithParamInterface<SuperCase> {};

// The warrior is requested directly through CreatedUnit, so neither the clip nor the cycle matters
// here. With chance 100 the damage is 10 x 2 + 20 percent of 10 = 22, not 24, because the bonus is
// taken from the undoubled 10. Health goes from 60 to 120 with no bonus of its own, since kind 2
// touches damage only.
TEST_P(SuperTest, WarriorGetsBarrackStatsAndBonuses) {
    const SuperCase c = GetParam();
    Bonus(2, 20);
    Bonus(5, c.superChance);
    StoreOpen("barrack", 0, 0);
    Barrack* barrack = MakeBarrack();
    // The basis for the size check is read from the expanded template, so a change of the art's
    // scale does not break the test. Its x component is compared with the warrior's y, so the
    // template has to scale both axes alike; without a scale entry it counts as 1.
    const float templateScale =
        engine::Prefab::Expand(*engine, {{"template", "templates/MeleeUnit"}}, "t")
            .value("scale", engine::Json::array({1, 1, 1}))[0]
            .get<float>();
    Character* warrior = barrack->CreatedUnit();
    ASSERT_NE(warrior, nullptr);
    EXPECT_FLOAT_EQ(warrior->GetAttackCharacter()->Damage(), c.damage);
    EXPECT_DOUBLE_EQ(warrior->MaxHealth(), c.health);
    EXPECT_EQ(warrior->GetAttackCharacter()->GetReward(), 3);
    EXPECT_FLOAT_EQ(warrior->gameObject().transform.localScale.y, templateScale * c.scale);
    const Vec3 at = barrack->GetCommnaderPoint()->transform.Position();
    EXPECT_LT(engine::Mathf::PlanarDistance(warrior->transform().Position(), at), 1e-4f);
    EXPECT_EQ(field.manager->Units().back(), warrior);
}

INSTANTIATE_TEST_SUITE_P(Chances, SuperTest,
                         ::testing::Values(SuperCase{100, 22, 120, 1.2f},
                                           SuperCase{0, 12, 60, 1.0f}));

TEST_F(BuildingsTest, AfterTheWinTheSpawnAnimationRunsButNobodyComes) {
    StoreOpen("barrack", 0, 0);
    Barrack* barrack = MakeBarrack();
    auto* animator = barrack->gameObject().FindChild("View")->GetComponent<engine::Animator>();
    int spawnStates = 0;
    auto sub = animator->stateEntered.Subscribe(
        [&](const std::string& s) { spawnStates += s == "Spawn"; });
    // Covers the first cycle only: one warrior at about 4 s, and the next is due at 8 s.
    engine->RunFor(4.5);
    ASSERT_EQ(field.manager->Units().size(), 1u);
    barrack->SetIsEndGame();
    // Brings the clock to 13 s, so the cycles at 8 and 12 s pass after the end of the game. Their
    // clips must run, giving three with the first, while the units and the summoned count stay at
    // 1.
    engine->RunFor(8.5);
    EXPECT_EQ(spawnStates, 3);
    EXPECT_EQ(field.manager->Units().size(), 1u);
    EXPECT_EQ(barrack->GetSummonedCount(), 1);
}

TEST_F(BuildingsTest, BuildWalksTheCommanderThereThenBuildsForOneAndAHalfSeconds) {
    Barrack* barrack = MakeBarrack({3, -5, 0});
    Commander* commander = MakeCommander({-3, -8, 0});
    Frames(1);
    int opened = 0;
    auto sub = barrack->BuildUp.Subscribe([&] { ++opened; });
    engine::GameObject* icon = barrack->gameObject().FindChild("Icon");
    // Ordering marks the site as building straight away, although the work itself waits for the
    // commander. GetIsBuilding therefore covers both the walk and the building time.
    barrack->Build();
    EXPECT_TRUE(barrack->GetIsBuilding());
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_EQ(commander->GetBuildTargets().size(), 1u);
    const Vec3 marker = barrack->GetCommnaderPoint()->transform.Position();
    // The icon going off is the signal of arrival. RunUntil gives the seconds that passed, so the
    // walk and the building time are measured one after the other and the 1.5 s below does not
    // include the walk.
    const double walk = RunUntil([&] { return !icon->activeSelf(); }, 30);
    ASSERT_GT(walk, 1.0) << "the icon stays until the commander arrives";
    EXPECT_LE(engine::Mathf::PlanarDistance(commander->transform().Position(), marker), 0.1f);
    EXPECT_FALSE(barrack->GetIsOpen());
    const double build = RunUntil([&] { return barrack->GetIsOpen(); }, 5);
    EXPECT_NEAR(build, 1.5, 2.0 / 60);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(saves().GetBool("barrack_0_open"));
    EXPECT_EQ(saves().GetInt("barrack_0_order"), 0) << "a finished order is no longer pending";
    // Drops the site from the store: the flag and the level read as false and 0 again, the values
    // of a site never built.
    barrack->RemoveSave();
    EXPECT_FALSE(saves().GetBool("barrack_0_open"));
    EXPECT_EQ(saves().GetInt("barrack_0_level"), 0);
}

TEST_F(BuildingsTest, AnOrderPaidButNotBuiltSurvivesARestartInPurchaseOrder) {
    field.gold->SetValue(200);
    // Tower first, then the barrack; created in the other order after the restart.
    MakeTower({3, -5, 0});
    MakeBarrack({-3, -5, 0}, {}, 1);
    MakeCommander({0, -15, 0});
    Frames(1);
    ASSERT_TRUE(engine->Find("Tower_0")->GetComponent<Tower>()->Buy(*field.gold));
    ASSERT_TRUE(engine->Find("Barrack_1")->GetComponent<Barrack>()->Buy(*field.gold));
    // Ten frames are a sixth of a second, far less than the 1.5 s of building, so both orders are
    // still open when the game restarts.
    Frames(10);
    Restart();
    // 200 less 80 for the tower and 50 for the barrack leaves 70. Restored orders must go back
    // into the queue without passing through payment again.
    EXPECT_EQ(field.gold->Value(), 200 - 80 - 50) << "nothing is charged again";
    Barrack* barrack = MakeBarrack({-3, -5, 0}, {}, 1);
    Tower* tower = MakeTower({3, -5, 0});
    Commander* commander = MakeCommander({0, -15, 0});
    Frames(1);
    EXPECT_TRUE(barrack->GetIsBuilding());
    EXPECT_TRUE(tower->GetIsBuilding());
    EXPECT_TRUE(barrack->gameObject().FindChild("Icon")->activeSelf());
    ASSERT_EQ(commander->GetBuildTargets().size(), 2u);
    // The barrack was made first this time, so a queue filled in creation order would put it in
    // front. The tower leads because the stored order of purchase decides.
    EXPECT_EQ(commander->GetBuildTargets()[0].transform, tower->GetCommnaderPoint());
    EXPECT_EQ(commander->GetBuildTargets()[1].transform, barrack->GetCommnaderPoint());
    ASSERT_GT(RunUntil([&] { return tower->GetIsOpen() && barrack->GetIsOpen(); }, 60), 0);
    EXPECT_EQ(saves().GetInt("tower_0_order"), 0);
    EXPECT_EQ(saves().GetInt("barrack_1_order"), 0);
    Restart();
    Barrack* again = MakeBarrack({-3, -5, 0}, {}, 1);
    Frames(1);
    EXPECT_TRUE(again->GetIsOpen());
    EXPECT_FALSE(again->GetIsBuilding()) << "a built order is not queued again";
}

// A purchase: the payment, then the order; refused without anything paid when it cannot be made.
struct BuyCase {
    const char* name;
    bool open;
    bool ordered;
    // What is left in hand at the purchase under test, after any earlier order has been paid for.
    int gold;
    bool bought;
};

class BuyTest : public BuildingsTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyTest, PaysThenOrdersOrRefuses) {
    const BuyCase c = GetParam();
    if (c.open) StoreOpen("barrack", 0, 0);
    // An earlier order costs 50, so that sum is added on top: the AlreadyOrdered row starts with
    // 550, pays 50 and meets the second purchase with 500. Its refusal then cannot be due to a
    // lack of gold.
    field.gold->SetValue(c.gold + (c.ordered ? 50 : 0));
    Barrack* barrack = MakeBarrack();
    Commander* commander = MakeCommander({10, -10, 0});
    Frames(1);
    if (c.ordered) {
        ASSERT_TRUE(barrack->Buy(*field.gold));
    }
    // Taken after the earlier order, so only the effect of the second purchase is compared. No
    // frame runs in between, which keeps the commander from finishing the first order.
    const size_t orders = commander->GetBuildTargets().size();
    EXPECT_EQ(barrack->Buy(*field.gold), c.bought);
    EXPECT_EQ(Gold(), c.bought ? c.gold - 50 : c.gold);
    EXPECT_EQ(commander->GetBuildTargets().size(), orders + (c.bought ? 1 : 0));
    EXPECT_EQ(barrack->GetIsBuilding(), c.bought || c.ordered);
}

INSTANTIATE_TEST_SUITE_P(States, BuyTest,
                         ::testing::Values(BuyCase{"Affordable", false, false, 50, true},
                                           BuyCase{"Short", false, false, 49, false},
                                           BuyCase{"AlreadyOrdered", false, true, 500, false},
                                           BuyCase{"Open", true, false, 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Run state comes from the store alone: authored data does not set it, the driver still shows it,
// and a clone of a live site comes back as the store says, as a restored site does.
TEST_F(BuildingsTest, RunStateComesFromTheStoreNotFromDataOrClones) {
    Barrack* authored = MakeBarrack(
        {0, -5, 0}, {{"_isOpen", true}, {"_lvl", 3}, {"_isBuilding", true}, {"_currentStage", 2}});
    EXPECT_FALSE(authored->GetIsOpen());
    EXPECT_EQ(authored->Lvl(), 0);
    StoreOpen("barrack", 1, 6);
    Barrack* live = MakeBarrack({4, -5, 0}, {}, 1);
    Frames(1);
    EXPECT_FALSE(authored->GetIsOpen());
    EXPECT_FALSE(authored->GetIsBuilding());
    EXPECT_EQ(authored->CurrentStage(), 0);
    // The stage is changed on the live site only. SaveComponent must show the 1, yet the clone
    // below starts at 0, which proves that the shown value is not read back as state.
    live->SetCurrentStage(1);
    const engine::Json shown = engine::Prefab::SaveComponent(*live, &live->gameObject());
    EXPECT_EQ(shown["_isOpen"], true);
    EXPECT_EQ(shown["_lvl"], 6);
    EXPECT_EQ(shown["_currentStage"], 1);

    // The clone keeps id 1 and so reads the same keys as its source. It needs a frame before it is
    // checked, because restoring happens at its start.
    auto* copy = engine::Prefab::Clone(live->gameObject()).GetComponent<Barrack>();
    Frames(1);
    EXPECT_TRUE(copy->GetIsOpen());
    EXPECT_EQ(copy->Lvl(), 6);
    EXPECT_EQ(copy->CurrentStage(), 0) << "as after a restart: the upgrade panel catches it up";
    const int before = copy->GetSummonedCount();
    engine->RunFor(4.5);
    EXPECT_GT(copy->GetSummonedCount(), before) << "the clone summons";
}

// The warrior comes with the spawn clip's own event; the cycle fires the clip that long before
// its end, so warriors keep to the cycle whatever the art's timing.
TEST_F(BuildingsTest, SpawnClipStartsItsEventsLeadBeforeTheCycleEnds) {
    StoreOpen("barrack", 0, 0);
    Barrack* barrack = MakeBarrack();
    engine::GameObject* view = barrack->gameObject().FindChild("View");
    engine::Json art = engine->resources.LoadJson("animations/skeletons/Barrack.json");
    // Moves the event that brings the warrior to 0.45 s into the clip, in a copy in memory. This
    // has to reach the view before the first frame, or the first cycle would be planned with the
    // old lead.
    art["animations"]["spawn"]["events"][0]["time"] = 0.45;
    view->GetComponent<engine::SkeletonAnimation>()->SetSkeletonData(
        engine::SkeletonData::FromJson(art, "test"));
    std::vector<double> clips;
    auto sub =
        view->GetComponent<engine::Animator>()->stateEntered.Subscribe([&](const std::string& s) {
            if (s == "Spawn") clips.push_back(engine->time.time);
        });
    const std::vector<double> warriors = SpawnTimes(8.5);
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_EQ(warriors.size(), 2u);
    // Clips are due at 3.55 and 7.55 s, warriors at 4 and 8 s. The third clip would start at 11.55
    // s, beyond the 8.5 s run, so two of each are exact counts.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(clips[i], 4.0 * double(i + 1) - 0.45, 2.0 / 60) << i;
        EXPECT_NEAR(warriors[i], 4.0 * double(i + 1), 2.0 / 60) << i;
    }
}

TEST_F(BuildingsTest, TapsOnTheWorldReachTheSiteCell) {
    Barrack* barrack = MakeBarrack({3, -5, 0});
    auto& routerObject = engine->CreateObject("WorldTaps");
    auto* router = routerObject.AddComponent<WorldTapRouter>();
    auto* cell = barrack->gameObject().FindChild("Cell")->GetComponent<BarrckCell>();
    int opened = 0;
    auto sub = cell->Opened.Subscribe([&] { ++opened; });
    EXPECT_FALSE(router->TapWorld({-3, -5, 0}));
    EXPECT_EQ(opened, 0);
    // Half a unit right of the site and 0.4 above its centre: a tap need not hit the middle. The
    // refused one before it was 6 units away and must leave the cell untouched.
    EXPECT_TRUE(router->TapWorld({3.5f, -4.6f, 0}));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(engine->Module<engine::TweenModule>().IsTweening(cell->gameObject()))
        << "the cell is punched";
    EXPECT_EQ(WorldTapRouter::BuildingAt(*engine, {3, -5, 0}), barrack);
}

// The cell marker says whether gold buys the next step of the site.
struct MarkerCase {
    const char* name;
    bool open;
    bool building;
    bool max;
    int gold;
    bool active;
};

class MarkerTest : public BuildingsTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, FollowsGoldAndState) {
    const MarkerCase c = GetParam();
    if (c.open) StoreOpen("barrack", 0, c.max ? 15 : 0);
    field.gold->SetValue(c.gold);
    Barrack* barrack = MakeBarrack();
    MakeCommander({10, -10, 0});
    Frames(1);
    // Orders without paying, so the 500 gold stays. The marker must then be off because of the
    // order and not because the gold ran short.
    if (c.building) barrack->Build();
    field.gold->Add(0, false);  // a gold change refreshes the marker
    auto* marker = barrack->gameObject().GetComponentInChildren<PoopupBarrack>(true);
    EXPECT_EQ(marker->IsActive(), c.active);
}

// The amounts sit on the edge of each price: 50 opens a closed barrack and 100 upgrades one at
// level 0, while one coin less turns the marker off. At maximum even 10000 buys nothing.
INSTANTIATE_TEST_SUITE_P(
    States, MarkerTest,
    ::testing::Values(MarkerCase{"ClosedAffordable", false, false, false, 50, true},
                      MarkerCase{"ClosedShort", false, false, false, 49, false},
                      MarkerCase{"Ordered", false, true, false, 500, false},
                      MarkerCase{"OpenAffordable", true, false, false, 100, true},
                      MarkerCase{"OpenShort", true, false, false, 99, false},
                      MarkerCase{"OpenAtMaximum", true, false, true, 10000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step takes away the previous answer: the far enemy gives way to two at distance 4, the
// first made wins the tie, then it is switched off, then the second is killed, and the far one is
// chosen again. FindTarget is asked directly, so the site need not be open.
TEST_F(BuildingsTest, TowerAimsAtTheNearestLivingEnemyEarliestOnTies) {
    Tower* tower = MakeTower({0, 0, 0});
    Frames(1);
    EXPECT_EQ(tower->FindTarget(), nullptr);
    Enemie* far = Dummy({30, 30, 0});
    EXPECT_EQ(tower->FindTarget(), far) << "no range limit";
    Enemie* a = Dummy({0, 4, 0});
    Enemie* b = Dummy({4, 0, 0});
    EXPECT_EQ(tower->FindTarget(), a);
    a->gameObject().SetActive(false);
    EXPECT_EQ(tower->FindTarget(), b) << "inactive enemies are not aimed at";
    b->TakeDamage(1e9);
    EXPECT_EQ(tower->FindTarget(), far) << "nor dead ones";
}

TEST_F(BuildingsTest, TowerShotCarriesCriticalDamageAndPaysOnTheHit) {
    options.damageNumbers = true;
    Restart();
    // Kind 0 at 100 makes the critical hit certain and kind 1 adds 50 percent to it: 10 becomes
    // 15. Both are set after the restart, before the tower is made.
    Bonus(0, 100);
    Bonus(1, 50);
    StoreOpen("tower", 0, 0);
    Tower* tower = MakeTower({0, 0, 0});
    Enemie* enemy = Dummy({0, 3, 0});
    Frames(1);
    tower->CreateProjectile();
    ASSERT_EQ(ArrowsInFlight(), 1);
    EXPECT_TRUE(tower->GetIsCrit());
    Projectile* arrow = nullptr;
    engine->scenes.activeScene()->ForEach([&](engine::GameObject& g) {
        if (auto* p = g.GetComponent<Arrow>()) arrow = p;
    });
    EXPECT_FLOAT_EQ(arrow->GetDamage(), 15);
    EXPECT_EQ(arrow->GetTarget(), enemy);
    const int shown = field.numbers->GetShownCount();
    // The limit of 3 s is shorter than the 4 s cycle, so the tower's own next shot cannot add to
    // the 5 gold or the health lost.
    ASSERT_GT(RunUntil([&] { return ArrowsInFlight() == 0; }, 3), 0);
    EXPECT_EQ(Gold(), 5);
    EXPECT_EQ(field.numbers->GetShownCount(), shown + 1);
    EXPECT_DOUBLE_EQ(enemy->CurrentHealth(), 1000 - 15);
}

TEST_F(BuildingsTest, TowerDoesNotShootAtATargetGoneBeforeTheShot) {
    StoreOpen("tower", 0, 0);
    Tower* tower = MakeTower({0, 0, 0});
    Enemie* enemy = Dummy({0, 3, 0});
    Frames(1);
    ASSERT_EQ(tower->GetTarget(), enemy);
    // The tower has already picked its target in the frame before, so CreateProjectile has to
    // notice for itself that the enemy is gone. From here the local pointer is dangling and must
    // not be used.
    engine->DestroyImmediate(&enemy->gameObject());
    tower->CreateProjectile();
    EXPECT_EQ(ArrowsInFlight(), 0);
    EXPECT_EQ(tower->GetShotCount(), 0);
}

TEST_F(BuildingsTest, TowerFallsSilentAndPaysNothingOnceTheBattleIsWon) {
    StoreOpen("tower", 0, 0);
    Tower* tower = MakeTower({0, 0, 0});
    Dummy({0, 12, 0});
    engine->RunFor(9);
    const int shots = tower->GetShotCount();
    ASSERT_GE(shots, 2) << "one shot per 4 s cycle";
    tower->CreateProjectile();  // one still in flight at the win
    // Read while the extra arrow is still flying, so a reward paid on its landing after the win
    // would show as a difference.
    const int64_t gold = Gold();
    field.manager->WinAction();
    engine->RunFor(2);  // the last arrow lands
    // An enemy still listed and back on the field is no reason to shoot once the battle is won.
    Enemie* straggler = field.manager->Enemies()[0];
    straggler->gameObject().SetActive(true);
    // More than two full cycles of 4 s, so a tower still shooting would have fired again at an
    // enemy that is active once more.
    engine->RunFor(10);
    EXPECT_EQ(tower->GetShotCount(), shots + 1);
    EXPECT_EQ(Gold(), gold);
    EXPECT_DOUBLE_EQ(straggler->CurrentHealth(), straggler->MaxHealth());
}

// The tower may be gone while its arrow flies: the arrow still lands and the gold is still paid;
// only the coin number, shown through the tower, is skipped.
TEST_F(BuildingsTest, TowerGoneWhileItsArrowFliesStillPays) {
    options.damageNumbers = true;
    Restart();
    StoreOpen("tower", 0, 0);
    Tower* tower = MakeTower({0, 0, 0});
    Enemie* enemy = Dummy({0, 6, 0});
    Frames(1);
    tower->CreateProjectile();
    ASSERT_EQ(ArrowsInFlight(), 1);
    engine->Destroy(&tower->gameObject());
    const int shown = field.numbers->GetShownCount();
    ASSERT_GT(RunUntil([&] { return ArrowsInFlight() == 0; }, 3), 0);
    EXPECT_EQ(Gold(), 5);
    // The arrow must carry its own damage and target: 10 is taken from the 1000 although the tower
    // that shot it no longer exists.
    EXPECT_DOUBLE_EQ(enemy->CurrentHealth(), 1000 - 10);
    EXPECT_EQ(field.numbers->GetShownCount(), shown);
}

}  // namespace

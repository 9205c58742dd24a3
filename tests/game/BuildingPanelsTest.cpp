#include <fstream>

#include "GameFixture.hpp"
#include "TutorKeys.hpp"
#include "battle/BattleComponents.hpp"
#include "buildings/Barrack.hpp"
#include "buildings/BarrckCell.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/OpenBarrackPanel.hpp"
#include "buildings/OpenTowerPanel.hpp"
#include "buildings/Tower.hpp"
#include "buildings/UpgradeBarrackPanel.hpp"
#include "buildings/UpgradeTowerPanel.hpp"
#include "engine/Camera.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/EventSystem.hpp"
#include "foundation/Currency.hpp"
#include "foundation/PoolCurrency.hpp"
#include "foundation/Saves.hpp"
#include "foundation/TiledLevel.hpp"
#include "foundation/UIManager.hpp"

using namespace game;

namespace {

// The shipped Level_0 with its interface, driven through the interface's own pointer routing.
// Its sites: Barrack_2 (_id 1, price 60, upgrade 60), Tower_1 (_id 0, upgrade 80), here with
// stages at 5, 10 and 15 whatever the shipped level says; its new-equipment panel already seen.
class BuildingPanelsTest : public GameFixture {
  protected:
    void SetUp() override {
        contentDir = TestFolder("rr-panels-content");
        std::filesystem::remove_all(contentDir);
        std::filesystem::copy(RR_TEST_CONTENT_DIR, contentDir,
                              std::filesystem::copy_options::recursive);
        const auto map = contentDir / "levels/Level_0.tmj";
        engine::Json level = engine::Json::parse(std::ifstream(map));
        for (auto& layer : level["layers"])
            for (auto& object : layer["objects"])
                if (object.contains("properties"))
                    for (auto& p : object["properties"])
                        if (p["name"].get<std::string>() == "_maxLevels")
                            p["value"] = "[5, 10, 15]";
        std::ofstream(map) << level.dump(1);
        GameFixture::SetUp();
        PrepareBattleEngine(*engine);
        Saves::Get().AddBool("first_open_level_0", true);
        for (const char* key : kTutorDoneKeys) Saves::Get().AddBool(key, true);
        engine->scenes.AddSource(TiledLevel::Source(*engine));
    }
    // Loads the level on what the store holds now, and waits for the curtain to lift.
    void LoadLevel() {
        ASSERT_TRUE(engine->scenes.LoadScene("Level_0"));
        ASSERT_TRUE(
            RunUntil([&] { return !engine->Find("Canvas/Curtain/Alert")->activeSelf(); }, 3));
        Frames(1);
    }
    void StoreOpen(const std::string& kind, int id, int lvl) {
        Saves::Get().AddBool(kind + "_" + std::to_string(id) + "_open", true);
        Saves::Get().AddInt(kind + "_" + std::to_string(id) + "_level", lvl);
    }
    template <class T>
    T* Find(const std::string& path) const {
        engine::GameObject* g = engine->Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    Barrack* barrack() const { return Find<Barrack>("Barrack_2"); }
    Tower* tower() const { return Find<Tower>("Tower_1"); }
    engine::EventSystem& ui() { return engine->Module<engine::EventSystem>(); }
    GoldCurrency& gold() const { return *GoldCurrency::Instance(); }
    GemCurrency& gems() const { return *GemCurrency::Instance(); }
    // A finger on the site's screen point.
    void TapSite(const Building& site) {
        const engine::Vec3 p =
            engine::Camera::main()->WorldToScreenPoint(site.transform().Position());
        ui().Tap({p.x, p.y});
        Frames(1);
    }
    engine::GameObject& BuyButton(const char* panel) const {
        return *engine->Find(std::string("Canvas/") + panel + "/Body/Buy");
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) Frames(1);
        return done();
    }
    // The building's stats and price, to compare a purchase with a restore.
    static std::vector<double> Stats(const Building& b) {
        std::vector<double> out{b.Damage(), double(b.Reward()), double(b.PriceUpgrade())};
        if (auto* barrack = dynamic_cast<const Barrack*>(&b)) out.push_back(barrack->Health());
        return out;
    }
};

TEST_F(BuildingPanelsTest, TapsBuyASiteThenUpgradeItThroughThePanels) {
    Saves::Get().AddString("gold", "200");
    LoadLevel();
    Barrack* site = barrack();
    auto* purchase = Find<OpenBarrackPanel>("Canvas/OpenBarrackPanel");
    auto* upgrade = Find<UpgradeBarrackPanel>("Canvas/UpgradeBarrackPanel");
    ASSERT_TRUE(site && purchase && upgrade);
    EXPECT_EQ(site->GetOpenBarrackPanel(), purchase) << "the site found the level's panels";

    TapSite(*site);
    EXPECT_TRUE(purchase->IsShown());
    EXPECT_EQ(purchase->GetBarrack(), site);
    EXPECT_TRUE(site->IsOpenPanel());
    EXPECT_TRUE(UIManager::Get()->IsOpen());

    ASSERT_TRUE(ui().TapObject(BuyButton("OpenBarrackPanel")));
    EXPECT_EQ(gold().Value(), 140);
    EXPECT_FALSE(purchase->IsShown());
    EXPECT_TRUE(purchase->GetIsOpen());
    EXPECT_TRUE(site->GetIsBuilding());
    EXPECT_FALSE(UIManager::Get()->IsOpen());
    ASSERT_TRUE(RunUntil([&] { return site->GetIsOpen(); }, 30)) << "the commander built it";

    TapSite(*site);
    ASSERT_TRUE(upgrade->IsShown());
    EXPECT_FALSE(purchase->IsShown());
    // A press and its release: the press buys, the click after it does not buy again.
    ASSERT_TRUE(ui().TapObject(BuyButton("UpgradeBarrackPanel")));
    EXPECT_EQ(site->Lvl(), 1);
    EXPECT_EQ(gold().Value(), 80);
    EXPECT_EQ(site->PriceUpgrade(), 71);
    EXPECT_EQ(Saves::Get().GetInt("barrack_1_level"), 1);

    // A tap on empty ground closes it through the catcher and reaches nothing.
    ui().Tap({1060, 200});
    EXPECT_EQ(ui().lastPressReached(), nullptr);
    EXPECT_FALSE(upgrade->IsShown());
    EXPECT_FALSE(UIManager::Get()->IsOpen());

    // So does the site's cell.
    TapSite(*site);
    ASSERT_TRUE(upgrade->IsShown());
    Find<BarrckCell>("Barrack_2/Cell")->CloseBarrack();
    EXPECT_FALSE(upgrade->IsShown());
    EXPECT_FALSE(site->IsOpenPanel());
}

// Faults a quick finger could cause: a site paid twice, a panel over a site under construction.
TEST_F(BuildingPanelsTest, AnOrderIsPaidOnceAndASiteUnderConstructionOpensNoPanel) {
    Saves::Get().AddString("gold", "500");
    LoadLevel();
    Barrack* site = barrack();
    auto* purchase = Find<OpenBarrackPanel>("Canvas/OpenBarrackPanel");
    TapSite(*site);
    ASSERT_TRUE(purchase->IsShown());
    // Two taps in one frame, then the button's handler once more after the order.
    ui().TapObject(BuyButton("OpenBarrackPanel"));
    ui().TapObject(BuyButton("OpenBarrackPanel"));
    purchase->OnBuy();
    EXPECT_EQ(gold().Value(), 440);
    EXPECT_EQ(Saves::Get().GetInt("build_order_serial"), 1) << "one order for the commander";

    // Ordered, then building: the tap sounds and marks, but no panel opens.
    auto tapOpensNothing = [&](const char* state) {
        TapSite(*site);
        EXPECT_FALSE(purchase->IsShown()) << state;
        EXPECT_FALSE(site->UpgradePanel()->IsShown()) << state;
        EXPECT_TRUE(UIManager::Get()->IsOpen()) << state;
        ui().Tap({1060, 200});  // closes the mark again
    };
    tapOpensNothing("ordered");
    ASSERT_TRUE(RunUntil(
        [&] {
            return site->GetIsBuilding() && !site->GetIsOpen() &&
                   !engine->Find("Barrack_2/Icon")->activeSelf();
        },
        30));
    tapOpensNothing("building");
    // Nor does a direct request, from a tutorial or a cell.
    purchase->Open(*site, site->PointOpen());
    site->UpgradePanel()->Open(*site, site->PointUpgrade());
    EXPECT_FALSE(purchase->IsShown());
    EXPECT_FALSE(site->UpgradePanel()->IsShown());
    EXPECT_EQ(gold().Value(), 440);
}

struct HoldCase {
    const char* name;
    int lvl;  // stored level of the open barrack
    int gold;
    int boughtTo;  // the level the repeat stops at
    int goldLeft;  // -1: not checked
    bool max;
};

class HoldTest : public BuildingPanelsTest, public ::testing::WithParamInterface<HoldCase> {};

// Upgrade prices from 60: 60, 71, 84, 99 ...; from level 13 two steps reach the maximum, 15.
TEST_P(HoldTest, HoldingTheButtonRepeatsUntilItMustStopAndTheButtonComesBackToScaleOne) {
    const HoldCase c = GetParam();
    StoreOpen("barrack", 1, c.lvl);
    Saves::Get().AddString("gold", std::to_string(c.gold));
    LoadLevel();
    Barrack* site = barrack();
    auto* panel = Find<UpgradeBarrackPanel>("Canvas/UpgradeBarrackPanel");
    TapSite(*site);
    ASSERT_TRUE(panel->IsShown());
    engine::GameObject& button = BuyButton("UpgradeBarrackPanel");
    ASSERT_TRUE(ui().Press(button));
    EXPECT_EQ(site->Lvl(), c.lvl + 1) << "the press buys at once";
    EXPECT_TRUE(panel->IsRepeating());
    Frames(6);  // 0.1 s: not yet the next purchase
    EXPECT_EQ(site->Lvl(), c.lvl + 1);
    ASSERT_TRUE(RunUntil([&] { return !panel->IsRepeating(); }, 3)) << "the repeat ends itself";
    EXPECT_EQ(site->Lvl(), c.boughtTo);
    if (c.goldLeft >= 0) {
        EXPECT_EQ(gold().Value(), c.goldLeft);
    }
    EXPECT_EQ(site->IsMaxLvl(), c.max);
    EXPECT_EQ(engine->Find("Canvas/UpgradeBarrackPanel/Body/MaxPanel")->activeSelf(), c.max);
    EXPECT_EQ(button.transform.localScale, engine::Vec3::One()) << "while still held";
    ui().Release();
    Frames(30);
    EXPECT_EQ(site->Lvl(), c.boughtTo);
    EXPECT_EQ(button.transform.localScale, engine::Vec3::One());
}

INSTANTIATE_TEST_SUITE_P(Stops, HoldTest,
                         ::testing::Values(HoldCase{"GoldForThree", 0, 60 + 71 + 84, 3, 0, false},
                                           HoldCase{"MaximumLevel", 13, 100000, 15, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildingPanelsTest, ReleasingTheButtonEndsTheRepeat) {
    StoreOpen("barrack", 1, 0);
    Saves::Get().AddString("gold", "100000");
    LoadLevel();
    TapSite(*barrack());
    engine::GameObject& button = BuyButton("UpgradeBarrackPanel");
    ui().Press(button);
    RunUntil([] { return false; }, 0.4);  // the press and two repeats
    ui().Release();
    const int lvl = barrack()->Lvl();
    EXPECT_EQ(lvl, 3);
    Frames(60);
    EXPECT_EQ(barrack()->Lvl(), lvl);
    EXPECT_EQ(button.transform.localScale, engine::Vec3::One());
}

// One purchase grows the stats and the price exactly as the restore of the next level does.
struct GrowthCase {
    const char* name;
    const char* kind;
    int lvl;
};

class GrowthTest : public BuildingPanelsTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GrowthTest, APurchaseMatchesTheRestoreOfTheSameLevel) {
    const GrowthCase c = GetParam();
    const bool isBarrack = std::string(c.kind) == "barrack";
    StoreOpen(c.kind, isBarrack ? 1 : 0, c.lvl);
    Saves::Get().AddString("gold", "100000");
    LoadLevel();
    Building* site = isBarrack ? static_cast<Building*>(barrack()) : tower();
    TapSite(*site);
    ASSERT_TRUE(site->UpgradePanel()->IsShown());
    site->UpgradePanel()->OnBuy();
    ASSERT_EQ(site->Lvl(), c.lvl + 1);
    const auto bought = Stats(*site);
    LoadLevel();  // the purchase stored the level: the restore replays it
    site = isBarrack ? static_cast<Building*>(barrack()) : tower();
    ASSERT_EQ(site->Lvl(), c.lvl + 1);
    EXPECT_EQ(Stats(*site), bought);
}

INSTANTIATE_TEST_SUITE_P(Levels, GrowthTest,
                         ::testing::Values(GrowthCase{"BarrackFirst", "barrack", 0},
                                           GrowthCase{"BarrackStageEnd", "barrack", 4},
                                           GrowthCase{"TowerSecond", "tower", 2},
                                           GrowthCase{"TowerLast", "tower", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the panel shows the first time it opens on a restored barrack (stages 5, 10, 15).
struct ViewCase {
    int lvl;
    float sliderMin, sliderMax;
    int lit;
    int gemCount;
    bool max;
};

class ViewTest : public BuildingPanelsTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewTest, TheStageIsCaughtUpWithoutPayingGems) {
    const ViewCase c = GetParam();
    StoreOpen("barrack", 1, c.lvl);
    LoadLevel();
    const int64_t gemsBefore = gems().Value();
    TapSite(*barrack());
    auto* panel = Find<UpgradeBarrackPanel>("Canvas/UpgradeBarrackPanel");
    ASSERT_TRUE(panel->IsShown());
    auto* slider = Find<engine::Slider>("Canvas/UpgradeBarrackPanel/Body/LevelSlider");
    EXPECT_EQ(slider->minValue(), c.sliderMin);
    EXPECT_EQ(slider->maxValue(), c.sliderMax);
    EXPECT_EQ(slider->value(), float(c.lvl));
    int lit = 0, shown = 0;
    for (int i = 0; i < 5; ++i) {
        auto* star = Find<engine::Image>("UpgradeBarrackPanel/Body/Stars/Star" + std::to_string(i));
        shown += star->gameObject().activeSelf();
        lit += star->color == UpgradeBuildingPanel::kStarLit;
        if (star->color != UpgradeBuildingPanel::kStarLit) {
            EXPECT_EQ(star->color, UpgradeBuildingPanel::kStarDim) << i;
        }
    }
    EXPECT_EQ(shown, 3) << "one star per stage";
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(panel->GetGemCount(), c.gemCount);
    EXPECT_EQ(panel->GetIsMaxLvl(), c.max);
    EXPECT_EQ(engine->Find("UpgradeBarrackPanel/Body/MaxPanel")->activeSelf(), c.max);
    EXPECT_EQ(BuyButton("UpgradeBarrackPanel").activeSelf(), !c.max);
    EXPECT_EQ(Find<engine::Image>("UpgradeBarrackPanel/Body/LevelSlider/SliderIcon")->sprite,
              c.max ? "ui/slider_icon_done" : "ui/slider_icon");
    EXPECT_EQ(gems().Value(), gemsBefore) << "no gems for the catch-up";
    const std::string level = Find<engine::Text>("UpgradeBarrackPanel/Body/Level")->text;
    const std::string number = " " + std::to_string(c.lvl + 1);  // the level counted from 1
    EXPECT_EQ(level.substr(level.size() - std::min(level.size(), number.size())), number);
}

INSTANTIATE_TEST_SUITE_P(Stages, ViewTest,
                         ::testing::Values(ViewCase{0, 0, 5, 0, 5, false},
                                           ViewCase{7, 5, 10, 1, 7, false},
                                           ViewCase{12, 10, 15, 2, 10, false},
                                           ViewCase{15, 10, 15, 3, 10, true}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.lvl); });

// Each completed stage pays its gems with a burst; the next stage pays the building's percentage
// more (a tower's fixed 30 %).
TEST_F(BuildingPanelsTest, CompletedStagesPayGrowingGemsWithABurst) {
    for (const char* kind : {"barrack", "tower"}) {
        SCOPED_TRACE(kind);
        const bool isBarrack = std::string(kind) == "barrack";
        StoreOpen(kind, isBarrack ? 1 : 0, 0);
        Saves::Get().AddString("gold", "1000000");
        LoadLevel();
        Building* site = isBarrack ? static_cast<Building*>(barrack()) : tower();
        TapSite(*site);
        UpgradeBuildingPanel* panel = site->UpgradePanel();
        ASSERT_TRUE(panel->IsShown());
        std::vector<std::pair<int, int64_t>> paid;  // level reached, gems paid
        while (!site->IsMaxLvl()) {
            const int64_t before = gems().Value();
            panel->OnBuy();
            if (gems().Value() != before) paid.emplace_back(site->Lvl(), gems().Value() - before);
            if (site->Lvl() == 5) {
                int flying = 0;
                for (auto& icon : PoolCurrencyGem::Get()->gameObject().children())
                    flying += icon->activeSelf();
                EXPECT_TRUE(flying == 6 || flying == 7) << flying;
            }
            ASSERT_LE(site->Lvl(), 15);
        }
        const std::vector<std::pair<int, int64_t>> expected = {{5, 5}, {10, 7}, {15, 10}};
        EXPECT_EQ(paid, expected);
        EXPECT_EQ(site->CurrentStage(), 2);
        panel->OnBuy();
        EXPECT_EQ(site->Lvl(), 15) << "nothing beyond the maximum";
        Saves::Get().AddInt(std::string(kind) + (isBarrack ? "_1" : "_0") + "_level", 0);
        Saves::Get().AddBool(std::string(kind) + (isBarrack ? "_1" : "_0") + "_open", false);
    }
    // The rule beyond three stages.
    const std::vector<int> counts = {5, 7, 10, 13, 17, 23, 30};
    for (int stage = 0; stage < int(counts.size()); ++stage)
        EXPECT_EQ(UpgradeBuildingPanel::GemCountFor(stage, 30), counts[size_t(stage)]) << stage;
}

// A level whose buildings have more stages than the panel has stars lights every star it has.
TEST_F(BuildingPanelsTest, MoreStagesThanStarsLightsTheStarsThereAre) {
    StoreOpen("barrack", 1, 15);
    LoadLevel();
    auto* panel = Find<UpgradeBarrackPanel>("Canvas/UpgradeBarrackPanel");
    LoadFields(
        panel,
        {{"_stars",
          {"UpgradeBarrackPanel/Body/Stars/Star0", "UpgradeBarrackPanel/Body/Stars/Star1"}}});
    TapSite(*barrack());
    ASSERT_TRUE(panel->IsShown());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            Find<engine::Image>("UpgradeBarrackPanel/Body/Stars/Star" + std::to_string(i))->color,
            UpgradeBuildingPanel::kStarLit);
}

}  // namespace

namespace {

// A panel for a site near the top of the screen waits for the camera to bring the site down; a
// tap elsewhere meanwhile closes it for good.
TEST_F(BuildingPanelsTest, APanelClosedWhileTheCameraMovesStaysClosed) {
    LoadLevel();
    Barrack* site = barrack();
    site->transform().SetPosition({4.5f, 40, 0});
    auto* purchase = Find<OpenBarrackPanel>("Canvas/OpenBarrackPanel");
    site->OnTap();
    EXPECT_FALSE(purchase->IsShown()) << "the camera is on its way";
    Frames(2);
    ui().Tap({1060, 200});
    Frames(120);
    EXPECT_FALSE(purchase->IsShown());
    EXPECT_FALSE(UIManager::Get()->IsOpen());
    // Left alone, the same request shows the panel once the camera is there.
    site->OnTap();
    EXPECT_TRUE(RunUntil([&] { return purchase->IsShown(); }, 2));
}

}  // namespace

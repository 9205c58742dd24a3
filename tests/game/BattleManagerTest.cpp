/*
 * Checks the battle manager's registry of fighters, its nearest-enemy search, and the start and
 * end of a level. Each test builds the manager from level-like data that names the castle, win
 * panel and barrack made in SetUp, then registers fighters by hand. The end of a level is reached
 * either by felling the castle and waiting, or by calling the win action directly. Analytics are
 * judged by the recorded traffic, and the saved flags decide whether stage events go out at all.
 */
#include "GameFixture.hpp"
#include "battle/BattleManager.hpp"
#include "battle/EnemyCastle.hpp"
#include "buildings/Barrack.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "foundation/Saves.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "services/AnalyticsManager.hpp"

using namespace game;

namespace {

class BattleManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        morvask::AppMetricaActivator::Activate(*engine);  // what the boot hook does
        engine::Prefab::Instantiate(*engine, "Morvask/MorvaskAnalytics");
        engine->CreateObject("Analytics").AddComponent<AnalyticsManager>();
        castle = engine->CreateObject("Castle").AddComponent<EnemyCastle>();
        winPanel = &engine->CreateObject("WinPanel");
        winPanel->SetActive(false);
        barrack = engine->CreateObject("Barrack").AddComponent<Barrack>();
    }
    // Built from data, as a level scene would be.
    BattleManager* MakeManager(const std::string& key) {
        // The fields refer to objects by name, so Castle, WinPanel and Barrack must match the
        // names SetUp gave them. The key ends up in the save flags: "level_one" gives
        // "first_start_level_level_one".
        engine::Json fields = {{"_enemyCastle", "Castle"},
                               {"_winPanel", "WinPanel"},
                               {"_barracks", {"Barrack"}},
                               {"_analyticsLevelKey", key}};
        auto& go = engine->CreateObject("Battle");
        auto* bm = go.AddComponent<BattleManager>();
        LoadFields(bm, fields);
        return bm;
    }
    Character* MakeUnit(const std::string& name, engine::Vec3 at) {
        auto& go = engine->CreateObject(name);
        go.transform.localPosition = at;
        go.AddComponent<AttackCharacter>();
        return go.AddComponent<Character>();
    }
    Enemie* MakeEnemy(const std::string& name, engine::Vec3 at) {
        auto& go = engine->CreateObject(name);
        go.transform.localPosition = at;
        return go.AddComponent<Enemie>();
    }
    // Events that reached the AppMetrica stand-in.
    int CountEvents(const std::string& name) {
        // Counting therefore moves the game on by one frame, which matters to a test that measures
        // time around it.
        Frames(1);  // the traffic file gets a frame's lines at its end
        int n = 0;
        for (auto& t : Traffic())
            if (t["sdk"] == "appmetrica" && t["op"] == "ReportEvent" && t["args"]["name"] == name)
                ++n;
        return n;
    }

    EnemyCastle* castle = nullptr;
    engine::GameObject* winPanel = nullptr;
    Barrack* barrack = nullptr;
};

TEST_F(BattleManagerTest, NearestIsPlanarEarliestOnTiesAndNoneWhenEmpty) {
    auto* bm = MakeManager("L0");
    EXPECT_EQ(bm->NearestEnemy({0, 0, 0}), nullptr);
    auto* far = MakeEnemy("Far", {5, 0, 0});
    auto* tieA = MakeEnemy("TieA", {0, 3, 0});
    auto* tieB = MakeEnemy("TieB", {3, 0, 0});
    // In the plane it is 2.9 away against 3 for the tied pair; with z counted it would be about
    // 100 away and come last.
    auto* deep = MakeEnemy("Deep", {0, 2.9f, -100});  // z is ignored: this one is nearest
    bm->AddEnemie(far);
    bm->AddEnemie(tieA);
    bm->AddEnemie(tieB);
    EXPECT_EQ(bm->NearestEnemy({0, 0, 0}), tieA) << "the earlier-registered wins a tie";
    bm->AddEnemie(deep);
    EXPECT_EQ(bm->NearestEnemy({0, 0, 0}), deep);
    bm->RemoveEnemy(deep);
    bm->RemoveEnemy(deep);  // absent: nothing happens
    EXPECT_EQ(bm->Enemies().size(), 3u);
}

TEST_F(BattleManagerTest, RegistrationWiresManagerCastleAndDeathRemoval) {
    auto* bm = MakeManager("L0");
    auto* unit = MakeUnit("U", {0, 0, 0});
    bm->AddUnit(unit);
    EXPECT_EQ(unit->GetBattleManager(), bm);
    EXPECT_EQ(unit->GetAttackCharacter()->GetEnemyCastle(), castle);
    // Nobody calls a remove method here: the death itself has to take the unit out of the list
    // that AddUnit put it in.
    unit->TakeDamage(1000);
    EXPECT_TRUE(bm->Units().empty()) << "a dead unit leaves the registry";
}

TEST_F(BattleManagerTest, StageEventsOncePerLevelKeyAndWinEndsEverythingOnce) {
    auto* bm = MakeManager("level_one");
    // The manager gets its first frame before any fighter exists, so the start event does not
    // depend on registered units.
    Frames(1);
    auto* unit = MakeUnit("U", {0, 0, 0});
    auto* enemy = MakeEnemy("E", {1, 0, 0});
    bm->AddUnit(unit);
    bm->AddEnemie(enemy);
    EXPECT_EQ(CountEvents("stage_start"), 1);
    EXPECT_TRUE(Saves::Get().GetBool("first_start_level_level_one"));

    castle->TakeDamage(1e9);
    // The two waits bracket the castle's two-second delay: at 1.9 s the game still runs, at 2.1 s
    // it has ended.
    engine->RunFor(1.9);
    EXPECT_FALSE(bm->IsEndGame()) << "the castle reports its fall two seconds later";
    engine->RunFor(0.2);
    EXPECT_TRUE(bm->IsEndGame());
    EXPECT_TRUE(winPanel->activeSelf());
    EXPECT_FALSE(unit->gameObject().activeSelf());
    EXPECT_FALSE(enemy->gameObject().activeSelf());
    EXPECT_TRUE(barrack->GetIsEndGame());
    EXPECT_EQ(CountEvents("stage_finish"), 1);

    // Hiding the panel by hand makes a repeated win visible: if the second call ran the ending
    // again, the panel would come back on.
    winPanel->SetActive(false);
    bm->WinAction();  // a second fall notice changes nothing
    EXPECT_FALSE(winPanel->activeSelf());

    auto* late = MakeUnit("Late", {0, 0, 0});
    bm->AddUnit(late);
    EXPECT_FALSE(late->gameObject().activeSelf());
    // The one entry left is the first unit. Winning switches fighters off but keeps them in the
    // list, while the late one is switched off without being added.
    EXPECT_EQ(bm->Units().size(), 1u) << "nothing registers after the end";
}

TEST_F(BattleManagerTest, ReplayedLevelSendsNoStageEvents) {
    // Both flags must be stored before the manager's first frame, since the start flag is what
    // keeps the start event from being sent.
    Saves::Get().AddBool("first_start_level_L", true);
    Saves::Get().AddBool("first_finish_level_L", true);
    auto* bm = MakeManager("L");
    Frames(1);
    // Calling the win directly skips the castle and its two-second delay, as only the events
    // matter here.
    bm->WinAction();
    EXPECT_EQ(CountEvents("stage_start"), 0);
    EXPECT_EQ(CountEvents("stage_finish"), 0);
}

TEST_F(BattleManagerTest, DestroyedFighterLeavesTheRegistry) {
    auto* bm = MakeManager("L");
    auto* unit = MakeUnit("U", {0, 0, 0});
    bm->AddUnit(unit);
    // The unit goes without taking any damage, so this covers a way out of the registry other than
    // death. The list is read only after a frame has passed.
    engine->Destroy(&unit->gameObject());
    Frames(1);
    EXPECT_TRUE(bm->Units().empty());
}

}  // namespace

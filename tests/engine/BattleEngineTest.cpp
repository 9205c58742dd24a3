/*
 * Runs the engine parts a battle leans on through whole frames: navigation agents, 2D triggers,
 * particle systems and the camera rig. The tests build objects in a fresh scene, change transforms
 * or settings between frames, step time with Frame or RunFor, and then read the components' state.
 * Transforms are the shared ground, since agents write them and also notice outside changes,
 * triggers compare them, and the rig follows them. Bounds are chosen from speeds and durations, so
 * changing a default speed or blend time can move them.
 */
#include <gtest/gtest.h>

#include "engine/CameraRig.hpp"
#include "engine/Engine.hpp"
#include "engine/Particles.hpp"
#include "engine/Trigger2D.hpp"
#include "engine/nav/NavMeshAgent.hpp"

using namespace engine;

namespace {

class BattleEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        scope = std::make_unique<Engine::Scope>(*engine);
        engine->scenes.CreateScene("Test");
    }
    // The scope refers to the engine, so it has to go first.
    void TearDown() override {
        scope.reset();
        engine.reset();  // clears the current engine on its way out
    }
    NavigationModule& Nav() { return engine->Module<NavigationModule>(); }
    // The position is set before the component is added, so the agent starts from the right place.
    NavMeshAgent* Agent(Vec3 at, float speed = 3) {
        auto& go = engine->CreateObject("Agent");
        go.transform.localPosition = at;
        auto* a = go.AddComponent<NavMeshAgent>();
        a->SetSpeed(speed);
        return a;
    }
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Engine::Scope> scope;
};

TEST_F(BattleEngineTest, AgentWalksItsObjectAroundAnObstacle) {
    Nav().AddArea({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, false);
    // The last argument marks an obstacle. This wall covers x -1 to 1 and y -6 to 6 and blocks the
    // straight line to the goal, so a valid path must pass an end near y = 6 or -6; hence the 5.9
    // below.
    Nav().AddArea({{-1, -6}, {1, -6}, {1, 6}, {-1, 6}}, true);
    auto* agent = Agent({-5, 0, 0.5f});
    EXPECT_FALSE(agent->HasPath()) << "harmless before the first step";
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    engine->Frame(1.0f / 60);
    const auto corners = agent->PathCorners();
    ASSERT_GE(corners.size(), 3u) << "bent around the wall";
    bool aroundTheEnd = false;
    for (Vec3 c : corners) aroundTheEnd |= std::abs(c.y) > 5.9f;
    EXPECT_TRUE(aroundTheEnd);
    float worstInside = 0;
    // The detour is about 7.2 + 2 + 7.2 = 16.4 units, or 5.5 s at speed 3, so 12 s only bounds a
    // run that never arrives.
    for (int i = 0; i < 60 * 12 && !agent->HasArrived(); ++i) {
        engine->Frame(1.0f / 60);
        const Vec3 p = agent->transform().Position();
        // Strict comparisons allow walking exactly along the wall's edge.
        if (std::abs(p.x) < 1 && std::abs(p.y) < 6) worstInside = 1;
    }
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_EQ(worstInside, 0) << "never inside the obstacle";
    EXPECT_NEAR(agent->transform().Position().x, 5, 0.05f);
    EXPECT_FLOAT_EQ(agent->transform().Position().z, 0.5f) << "depth is kept";
}

TEST_F(BattleEngineTest, StopKeepsThePathAndAMovedObjectWarpsTheAgent) {
    Nav().AddArea({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, false);
    auto* agent = Agent({0, 0, 0}, 2);
    agent->SetDestination({8, 0, 0});
    engine->RunFor(0.5);
    agent->Stop();
    const float x = agent->transform().Position().x;
    engine->RunFor(0.5);
    EXPECT_FLOAT_EQ(agent->transform().Position().x, x);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_FLOAT_EQ(agent->Velocity().x, 0);
    agent->Resume();
    engine->RunFor(0.5);
    // Half a second at speed 2 covers up to 1 unit; asking for 0.5 leaves room for getting up to
    // speed.
    EXPECT_GT(agent->transform().Position().x, x + 0.5f);
    agent->transform().localPosition = {-6, 3, 0};  // placed by hand (a pool, a spawn point)
    // The agent still has its path and must go on from the new place instead of pulling the object
    // back. One frame of walking moves it at most 2 / 60 = 0.033, within the tolerance of 0.1.
    engine->Frame(1.0f / 60);
    EXPECT_NEAR(agent->transform().Position().x, -6, 0.1f);
}

TEST_F(BattleEngineTest, AgentsMoveOverToARebuiltMeshAndOffMeshGoalsClamp) {
    const auto id = Nav().AddArea({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, false);
    auto* agent = Agent({0, 0, 0});
    // Lets the agent settle on the first mesh, so that it has to change over when that mesh is
    // replaced.
    engine->Frame(1.0f / 60);
    const auto gen = Nav().Generation();
    Nav().RemoveArea(id);
    Nav().AddArea({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, false);
    // The new mesh ends at x = 5, so the goal at 50 is pulled to that edge. Five seconds at speed
    // 3 are enough for the 5 units.
    EXPECT_TRUE(agent->SetDestination({50, 0, 0})) << "nearest point instead";
    EXPECT_NE(Nav().Generation(), gen);
    engine->RunFor(5);
    EXPECT_LT(agent->transform().Position().x, 5.01f);
    EXPECT_GT(agent->transform().Position().x, 4);
    EXPECT_TRUE(agent->HasArrived());
}

TEST_F(BattleEngineTest, NoMeshNoCrash) {
    auto* agent = Agent({0, 0, 0});
    EXPECT_FALSE(agent->SetDestination({1, 1, 0}));
    engine->RunFor(0.2);
    EXPECT_EQ(agent->transform().Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(Nav().World(), nullptr);
    EXPECT_FALSE(Nav().LastError().empty());
}

// Receives trigger calls and tells whose collider it was.
class TriggerProbe : public Component, public ITriggerReceiver2D {
  public:
    RR_COMPONENT(TriggerProbe)
    std::vector<std::string> log;
    void OnTriggerEnter2D(Collider2D& other) override {
        log.push_back("enter " + other.gameObject().name());
    }
    void OnTriggerExit2D(Collider2D& other) override {
        log.push_back("exit " + other.gameObject().name());
    }
};

TEST_F(BattleEngineTest, TriggerReportsWhoEnteredAndLeftOncePerStay) {
    auto& zone = engine->CreateObject("Zone");
    auto* poly = zone.AddComponent<Collider2D>();
    poly->shape = Collider2D::Shape::Polygon;
    // A test against the bounding box or convex hull would count points in the notch as inside.
    poly->points = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};  // an L: concave
    poly->isTrigger = true;
    auto* probe = zone.AddComponent<TriggerProbe>();
    auto& walker = engine->CreateObject("Walker");
    walker.AddComponent<Collider2D>()->radius = 0.2f;
    auto* walkerProbe = walker.AddComponent<TriggerProbe>();
    walker.transform.localPosition = {3, 3, 0};  // in the L's notch: outside
    engine->RunFor(0.1);
    EXPECT_TRUE(probe->log.empty());
    walker.transform.localPosition = {3, 0.5f, 0};
    engine->RunFor(0.1);
    // Jumps from the lower arm to the upright one. Both belong to the same shape, so this is still
    // one stay, without an exit and a second enter.
    walker.transform.localPosition = {0.5f, 3, 0};
    engine->RunFor(0.1);
    walker.transform.localPosition = {8, 8, 0};
    engine->RunFor(0.1);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"enter Walker", "exit Walker"}));
    // Both sides are told, although only the zone is marked as a trigger.
    EXPECT_EQ(walkerProbe->log, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    walker.transform.localPosition = {0.5f, 0.5f, 0};
    engine->RunFor(0.1);
    engine->Destroy(&walker);
    engine->RunFor(0.1);  // a destroyed collider leaves quietly
    // The third entry is the enter from the step before; destroying the walker adds no exit.
    EXPECT_EQ(probe->log.size(), 3u);
}

TEST_F(BattleEngineTest, ParticlesPlayUntilTheLastParticleDies) {
    auto& go = engine->CreateObject("Burst");
    auto* p = go.AddComponent<ParticleSystem>();
    p->duration = 0.3f;
    p->startLifetime = 0.4f;
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    EXPECT_EQ(p->particleCount(), 10);
    // Emission ends at 0.3 s and a particle lives 0.4 s, so none lasts beyond 0.7 s. At 0.5 s the
    // system plays without emitting; at 0.75 s it is over.
    engine->RunFor(0.5);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FALSE(p->isEmitting());
    engine->RunFor(0.25);
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    // With true, Stop ends the system at once, without waiting for live particles.
    p->Stop(true);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->PlayCount(), 2);
}

TEST_F(BattleEngineTest, RigBlendsToTheHighestPriorityAndKeepsTheShake) {
    auto& rig = engine->CreateObject("Rig");
    auto* brain = rig.AddComponent<CameraBrain>();
    auto& cam = engine->CreateObject("Camera", &rig);
    cam.AddComponent<Camera>();
    auto& main = engine->CreateObject("Main");
    auto* mainView = main.AddComponent<VirtualCamera>();
    mainView->SetPriority(1);
    auto& victory = engine->CreateObject("Victory");
    victory.transform.localPosition = {0, 20, 0};
    auto* victoryView = victory.AddComponent<VirtualCamera>();
    victoryView->SetPriority(0);
    engine->Frame(1.0f / 60);
    EXPECT_EQ(brain->LiveView(), mainView);
    main.transform.localPosition = {0, 3, 0};  // a drag moves the main view
    engine->Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(rig.transform.Position().y, 3);
    cam.transform.localPosition = {0.1f, 0.1f, -10};  // a shake on the camera
    victoryView->SetPriority(2);
    // One second is the middle of a 2 s blend from y = 3 to 20, so y is near 3 + 8.5 = 11.5. The
    // next 1.1 s carry it past the end.
    engine->RunFor(1.0);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(rig.transform.Position().y, 3 + 17 * 0.5f, 0.5f) << "ease in-out, halfway";
    engine->RunFor(1.1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(rig.transform.Position().y, 20);
    EXPECT_FLOAT_EQ(cam.transform.localPosition.x, 0.1f) << "the rig never writes the camera";
    // Equal priorities: the one enabled last wins.
    main.SetActive(false);
    // Set while the object is inactive, so the activation below is the latest one among equals.
    mainView->SetPriority(2);
    main.SetActive(true);
    engine->Frame(1.0f / 60);
    EXPECT_EQ(brain->LiveView(), mainView);
}

}  // namespace

/*
 * Plays out fights between enemies, units and the enemy castle in a simulated battle and checks
 * positions, health and event counts after set times. A test places its objects, sets their
 * fields, then advances the engine with Frames or RunFor, so the expectations depend on the order
 * and length of those steps. Passive targets join through field.manager, the same object whose
 * Enemies and NearestEnemy are read back. The castle tests build posts and castle from data, then
 * follow an enemy from the pool to a post and, after its death, to the post again.
 */
#include "BattleFixture.hpp"
#include "battle/CastleAnimator.hpp"
#include "battle/EnemyArray.hpp"
#include "battle/EnemyManager.hpp"
#include "battle/HealthCanvas.hpp"
#include "battle/MovementTrigger.hpp"
#include "engine/CameraRig.hpp"
#include "engine/Trigger2D.hpp"

using namespace game;
using engine::Vec3;

namespace {

class EnemyUnitsTest : public BattleFixture {
  protected:
    // A warrior that never moves or fights: a target only.
    Character* Target(Vec3 at) {
        // The running number keeps object names distinct when a test places more than one target.
        auto& go = engine->CreateObject("Target" + std::to_string(++serial), field.root);
        go.transform.localPosition = at;
        go.AddComponent<AttackCharacter>();
        auto* c = go.AddComponent<Character>();
        // The unit is registered by hand here; the enemies under test are expected to find it
        // through the manager.
        field.manager->AddUnit(c);
        return c;
    }
    // Health 60 and damage 4, which is where the 96 and 92 in the strike test come from.
    MeleeEnemie* MeleeAt(Vec3 at) { return MakeEnemy<MeleeEnemie, AttackEnemie>(at, 60, 4); }
};

struct ChaseCase {
    float distance;
    bool chases;
};
class MeleeChaseTest : public EnemyUnitsTest, public ::testing::WithParamInterface<ChaseCase> {};

// The target stands still on the x axis, so the enemy's x after 1.5 seconds shows whether it set
// off. A chaser must pass 0.3, while an enemy at its post may drift by up to 0.11.
TEST_P(MeleeChaseTest, ChasesOnlyInsideTheBand) {
    auto* enemy = MeleeAt({0, 0, 0});
    Target({GetParam().distance, 0, 0});
    engine->RunFor(1.5);
    const float moved = enemy->transform().Position().x;
    if (GetParam().chases)
        EXPECT_GT(moved, 0.3f);
    else
        EXPECT_NEAR(moved, 0, 0.11f) << "holds its post";
}

// The values pin the outer edge of the band somewhere between 1.4 and 2.0; moving that edge
// outside this range breaks a case.
INSTANTIATE_TEST_SUITE_P(Band, MeleeChaseTest,
                         ::testing::Values(ChaseCase{1.0f, true}, ChaseCase{1.4f, true},
                                           ChaseCase{2.0f, false}, ChaseCase{5.0f, false}));

TEST_F(EnemyUnitsTest, MeleeEnemyStrikesForItsPostDamage) {
    // At a distance of 0.4 the first blow lands within one frame, 100 - 4 = 96. The next 1.05
    // seconds hold exactly one more, 96 - 4 = 92, so the cooldown must neither be skipped nor run
    // much past a second.
    MeleeAt({0, 0, 0});
    Character* unit = Target({0.4f, 0, 0});
    Frames(1);
    EXPECT_DOUBLE_EQ(unit->CurrentHealth(), 96);
    engine->RunFor(1.05);
    EXPECT_DOUBLE_EQ(unit->CurrentHealth(), 92) << "once per cooldown";
}

TEST_F(EnemyUnitsTest, RangedEnemyWithLongReachNeverChasesAndShoots) {
    // The last argument is the reach: 3 covers the unit at 2.5, so the enemy can shoot from where
    // it stands. One hit of 5 takes the unit from 100 to 95.
    auto* enemy = MakeEnemy<RangeEnemie, RangeAttackEnemie>({0, 0, 0}, 60, 5, 3);
    SetFields(*enemy->GetAttackEnemie(), {{"_projectile", "templates/RotationProjectile"}});
    Character* near = Target({2.5f, 0, 0});
    engine->RunFor(0.9);  // one shot landed, the next is still cooling down
    EXPECT_NEAR(enemy->transform().Position().x, 0, 1e-3);
    EXPECT_DOUBLE_EQ(near->CurrentHealth(), 95);
}

TEST_F(EnemyUnitsTest, EnemyProjectileOutlivesItsDestroyedTarget) {
    auto* enemy = MakeEnemy<RangeEnemie, RangeAttackEnemie>({0, 0, 0}, 60, 5, 3);
    SetFields(*enemy->GetAttackEnemie(), {{"_projectile", "templates/RotationProjectile"}});
    Character* unit = Target({2.8f, 0, 0});
    // One frame is enough for the enemy to fire while the unit still exists. After the Destroy
    // that follows, unit must not be used again, and the projectile has to finish its flight
    // without it.
    Frames(1);
    engine->Destroy(&unit->gameObject());
    engine->RunFor(2);
    EXPECT_EQ(engine->Find("RotationProjectile"), nullptr) << "landed on the last aim point";
}

// The zone is centred at x = 1, between the post at 0 and the unit at 1.4, a distance at which the
// band test expects a chase. The enemy therefore enters the zone before it can strike, turns back,
// and is drawn out again by the same unit.
TEST_F(EnemyUnitsTest, LeashZoneSendsTheEnemyBackEvenBesideAUnit) {
    auto* enemy = MeleeAt({0, 0, 0});
    auto& zone = engine->CreateObject("Zone", field.root);
    zone.transform.localPosition = {1.0f, 0, 0};
    auto* box = zone.AddComponent<engine::Collider2D>();
    box->shape = engine::Collider2D::Shape::Box;
    box->size = {0.4f, 4};
    zone.AddComponent<MovementTrigger>();
    // The enemy gets a collider of its own so that the zone has something to touch.
    enemy->gameObject().AddComponent<engine::Collider2D>()->radius = 0.2f;
    Character* unit = Target({1.4f, 0, 0});
    // Chase, leash, back at the post, chase again: the flag goes on, off and on.
    int changes = 0;
    // Both start from the state before any contact, so the first change counted is the flag going
    // on. Three changes are on, off and on again, which proves a second chase.
    bool last = false, clearedAtPost = true;
    for (int i = 0; i < 60 * 8; ++i) {
        Frames(1);
        if (enemy->IsTriggerCastle() != last) {
            last = enemy->IsTriggerCastle();
            ++changes;
            // Looks only at the moment the flag goes off: by then the enemy must be within 0.11 of
            // its post, the tolerance the band test also uses.
            if (!last && std::abs(enemy->transform().Position().x) > 0.11f) clearedAtPost = false;
        }
    }
    EXPECT_GE(changes, 3);
    EXPECT_TRUE(clearedAtPost);
    EXPECT_DOUBLE_EQ(unit->CurrentHealth(), 100) << "the leash kept it out of reach";
}

// Each step removes the current nearest enemy in a different way, first by deactivating it, then
// by killing it. The answer moves from a to b and then to null, without a frame being run in
// between.
TEST_F(EnemyUnitsTest, DeadOrInactiveEnemiesAreNoTargets) {
    Enemie* a = Dummy({1, 0, 0});
    Enemie* b = Dummy({2, 0, 0});
    EXPECT_EQ(field.manager->NearestEnemy({0, 0, 0}), a);
    a->gameObject().SetActive(false);
    EXPECT_EQ(field.manager->NearestEnemy({0, 0, 0}), b);
    b->TakeDamage(1e9);
    EXPECT_EQ(field.manager->NearestEnemy({0, 0, 0}), nullptr);
}

// Castle tests build the castle from data, as the level does.
class CastleTest : public EnemyUnitsTest {
  protected:
    // Creates the posts first, because the castle's _cellEnemy list refers to them by name. With
    // three posts they stand at x = -4, -2 and 0. Health and damage are given to the posts, which
    // pass them to the enemies they receive; delay is the countdown before a summon. The castle's
    // own health is fixed at 100.
    EnemyCastle* MakeCastle(int posts, const engine::Json& waves, double health = 50,
                            double damage = 4, float delay = 1) {
        engine::Json cells = engine::Json::array();
        for (int i = 0; i < posts; ++i) {
            auto& post = engine->CreateObject("CastlePost" + std::to_string(i));
            post.transform.localPosition = {float(i) * 2 - 4, 14, 0};
            auto* cell = post.AddComponent<CellEnemy>();
            cell->Health = health;
            cell->Damage = damage;
            cells.push_back("CastlePost" + std::to_string(i));
        }
        // Body and View are referred to by their path from GarrisonCastle, so renaming one of them
        // means changing these fields too, and for View also the lookup in the fall test.
        engine::Json node = {
            {"name", "GarrisonCastle"},
            {"position", {0, 17, 0}},
            {"components",
             {{{"type", "EnemyCastle"},
               {"_maxHeath", 100},
               {"_delay", delay},
               {"_waves", waves},
               {"_cellEnemy", cells},
               {"_battleManager", "Battle"},
               {"_castleAnimator", "GarrisonCastle/Body"},
               {"_victoryCamera", "GarrisonCastle/View"}}}},
            {"children",
             {{{"name", "Body"},
               {"components",
                {{{"type", "Animator"}, {"controller", "animations/controllers/Castle"}},
                 {{"type", "SkeletonAnimation"}, {"skeletonData", "animations/skeletons/Castle"}},
                 {{"type", "CastleAnimator"}}}}},
              {{"name", "View"}, {"components", {{{"type", "VirtualCamera"}, {"priority", 0}}}}}}}};
        auto& go =
            engine::Prefab::Build(*engine, *engine->scenes.activeScene(), nullptr, node, "test");
        return go.GetComponent<EnemyCastle>();
    }
};

TEST_F(CastleTest, PoolDrawsTheWavesInOrderAndWraps) {
    const engine::Json waves = {
        {{"_enemies", {"templates/MeleeEnemie", "templates/RangeEnemie"}}},
        {{"_enemies",
          {"templates/RangeEnemie", "templates/MeleeEnemie", "templates/MeleeEnemie",
           "templates/MeleeEnemie", "templates/MeleeEnemie"}}}};
    // Three posts make a pool of three: both enemies of wave one, then the first of wave two. They
    // are created up front but stay inactive until summoned.
    auto* castle = MakeCastle(3, waves);
    Frames(1);
    ASSERT_EQ(castle->Pool().size(), 3u);
    EXPECT_NE(castle->Pool()[0]->GetComponent<MeleeEnemie>(), nullptr);
    EXPECT_NE(castle->Pool()[1]->GetComponent<RangeEnemie>(), nullptr);
    EXPECT_NE(castle->Pool()[2]->GetComponent<RangeEnemie>(), nullptr) << "wave two, first";
    for (auto& e : castle->Pool()) EXPECT_FALSE(e->gameObject().activeSelf());
}

TEST_F(CastleTest, SummonsTheLastPooledEnemyToTheFirstPostWithThePostsStrength) {
    // The template's own health and damage (60 and 3) must give way to the post's 50 and 4.
    auto* castle = MakeCastle(2, {{{"_enemies", {"templates/RangeEnemie"}}}}, 50, 4, 1);
    Frames(1);
    // With a delay of 1, the first summon falls between 0.9 and 1.1 seconds. The second comes
    // within the next 1.1, and after that no post is free, so three more seconds add nobody.
    engine->RunFor(0.9);
    EXPECT_TRUE(field.manager->Enemies().empty()) << "the countdown runs first";
    engine->RunFor(0.2);
    ASSERT_EQ(field.manager->Enemies().size(), 1u);
    Enemie* first = field.manager->Enemies()[0];
    // Pool and posts are used from opposite ends: the last pooled enemy goes to the first post.
    EXPECT_EQ(first, castle->Pool()[1].Get());
    EXPECT_EQ(first->Cell(), castle->Cells()[0].Get());
    EXPECT_DOUBLE_EQ(first->MaxHealth(), 50);
    EXPECT_DOUBLE_EQ(first->CurrentHealth(), 50);
    EXPECT_DOUBLE_EQ(first->GetAttackEnemie()->Damage(), 4);
    EXPECT_DOUBLE_EQ(first->GetHealthCanvas()->CurrentHealth(), 50);
    engine->RunFor(1.1);
    EXPECT_EQ(field.manager->Enemies().size(), 2u);
    engine->RunFor(3);
    EXPECT_EQ(field.manager->Enemies().size(), 2u) << "every post is taken";
}

TEST_F(CastleTest, ReSummonedEnemyComesBackWholeAndSubscribedOnce) {
    auto* castle = MakeCastle(1, {{{"_enemies", {"templates/MeleeEnemie"}}}}, 50, 4, 1);
    engine->RunFor(1.2);
    // The pointer is taken once and used for all four lives, since the castle brings back the same
    // pooled object instead of creating a new one.
    Enemie* enemy = castle->Pool()[0].Get();
    for (int life = 0; life < 4; ++life) {
        ASSERT_TRUE(enemy->gameObject().activeSelf()) << "life " << life;
        EXPECT_DOUBLE_EQ(enemy->CurrentHealth(), 50);
        EXPECT_FALSE(enemy->GetAttackEnemie()->GetIsAttack());
        // A summon that subscribed again without dropping the old subscriptions would raise this
        // count with each life.
        EXPECT_EQ(enemy->Died.Count(), 4u) << "manager, castle, attack, animator: once each";
        enemy->TakeDamage(1e9);
        // The post and the manager's list must be cleared within the TakeDamage call itself, as no
        // frame runs before these checks.
        EXPECT_FALSE(castle->Cells()[0]->IsAdd()) << "the post is free";
        EXPECT_TRUE(field.manager->Enemies().empty());
        engine->RunFor(2.5);  // death clip, then the countdown
    }
}

TEST_F(CastleTest, FallRaisesDiedTwoSecondsLaterAndCollapsesAtPointThree) {
    // The delay of 100 keeps summons out of the timeline.
    auto* castle = MakeCastle(1, {{{"_enemies", {"templates/MeleeEnemie"}}}}, 50, 4, 100);
    Frames(1);
    int died = 0;
    auto sub = castle->Died.Subscribe([&] { ++died; });
    auto* animator = castle->gameObject().GetComponentInChildren<CastleAnimator>();
    auto* view = engine->Find("GarrisonCastle/View")->GetComponent<engine::VirtualCamera>();
    // The first hit leaves 100 - 60 = 40 and the second kills. The later checks then fall at 0.25,
    // 0.35, 1.9 and 2.0 seconds after death, which brackets the collapse at 0.3 and the event at
    // 2. The last three seconds show that Died is raised once.
    castle->TakeDamage(60);
    castle->TakeDamage(60);
    EXPECT_TRUE(castle->GetIsDeath());
    EXPECT_EQ(view->Priority(), 2);
    engine->RunFor(0.25);
    EXPECT_EQ(animator->DeathCount(), 0);
    engine->RunFor(0.1);
    EXPECT_EQ(animator->DeathCount(), 1);
    engine->RunFor(1.55);
    EXPECT_EQ(died, 0);
    engine->RunFor(0.1);
    EXPECT_EQ(died, 1);
    engine->RunFor(3);
    EXPECT_EQ(died, 1);
}

TEST_F(CastleTest, EnemyManagerStopsAtEightSlots) {
    // The slots live in one shared object that outlasts a single test, so they are emptied first;
    // entries left from elsewhere would lower the number created here.
    EnemyArray::Get() = {};
    auto& go = engine->CreateObject("Spawner");
    go.transform.localPosition = {0, 10, 0};
    auto* spawner = go.AddComponent<EnemyManager>();
    SetFields(*spawner, {{"_delay", 0.5}, {"_enemy", "templates/MeleeEnemie"}});
    // At one enemy per 0.5 seconds, eight need about 4 seconds, so 6 leaves time for more if the
    // limit failed. The 3 seconds after the deaths do the same for reused slots.
    engine->RunFor(6);
    EXPECT_EQ(spawner->CreatedCount(), 8);
    for (auto* e : field.manager->Enemies()) e->TakeDamage(1e9);
    engine->RunFor(3);
    EXPECT_EQ(spawner->CreatedCount(), 8) << "dead enemies keep their slots";
}

}  // namespace

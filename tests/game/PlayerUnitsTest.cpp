/*
 * Puts player units on a test battlefield and checks what their blows, movement and deaths do to
 * enemies, the castle, the gold and the unit registry. Most cases use units assembled in code
 * against passive targets with 1000 health, where single blows can be counted exactly. The later
 * ones spawn full templates, whose animation clips time the blows and the removal of the dead.
 * Bonuses and field overrides are applied before the frames that should use them.
 */
#include "BattleFixture.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/UnitAnimator.hpp"

using namespace game;
using engine::Vec3;

namespace {

class PlayerUnitsTest : public BattleFixture {};

// One kind of attack with its base reward, the global bonus in percent and the gold expected from
// a single blow.
struct RewardCase {
    bool ranged;
    int reward;
    float globalPrecent;
    int paidPerHit;
};

class RewardTest : public PlayerUnitsTest, public ::testing::WithParamInterface<RewardCase> {};

// Melee hits carry the global reward bonus (truncated); ranged hits pay the bare reward.
TEST_P(RewardTest, PaysPerHit) {
    const RewardCase c = GetParam();
    field.bonuses->UpdateGlobalReward(c.globalPrecent);
    // Starts at a value no payment gives, so an event that never fires is told apart from a wrong
    // amount.
    int coinsRaised = -1;
    Enemie* target = Dummy({0.3f, 0, 0});
    Character* unit =
        c.ranged
            ? static_cast<Character*>(MakeUnit<RangeUnit, RangeAttack>({0, 0, 0}, 5, c.reward, 3))
            : Melee({0, 0, 0}, 5, c.reward);
    if (c.ranged) SetFields(*unit->GetAttackCharacter(), {{"_projectile", "templates/Axe"}});
    auto sub = unit->GetAttackCharacter()->CointAdded.Subscribe(
        [&](int coins, engine::GameObject*, bool) { coinsRaised = coins; });
    Frames(2);  // one swing; projectiles land within a few frames
    engine->RunFor(0.5);
    EXPECT_EQ(Gold(), c.paidPerHit);
    EXPECT_EQ(coinsRaised, c.paidPerHit);
    // Losing exactly 5 health proves that a single blow landed in the time run, which the gold
    // check relies on.
    EXPECT_EQ(target->CurrentHealth(), 1000 - 5);
}

// Melee: 3 * 1.5 = 4.5 pays 4, and 10 * 1.25 = 12.5 pays 12. The ranged unit with the same 50 %
// bonus still pays 3, and a bonus of 0 leaves 3 unchanged.
INSTANTIATE_TEST_SUITE_P(Rewards, RewardTest,
                         ::testing::Values(RewardCase{false, 3, 50, 4}, RewardCase{true, 3, 50, 3},
                                           RewardCase{false, 3, 0, 3},
                                           RewardCase{false, 10, 25, 12}));

TEST_F(PlayerUnitsTest, CriticalHitsFollowChanceAndRaiseDamage) {
    Enemie* target = Dummy({0.3f, 0, 0});
    Melee({0, 0, 0}, 10, 1);
    std::vector<Abilities> all{{{1, "", ""}, 50}, {{0, "", ""}, 100}};
    field.bonuses->AddAbilities(all);
    Frames(1);
    EXPECT_DOUBLE_EQ(target->CurrentHealth(), 1000 - 15) << "100 % chance, +50 % damage";

    // The empty list has to replace the earlier bonuses, not add to them. With the 100 % chance
    // still in force, each of the 200 draws below would be a crit.
    std::vector<Abilities> none;
    field.bonuses->AddAbilities(none);
    int crits = 0;
    for (int i = 0; i < 200; ++i)
        crits += field.manager->Units()[0]->GetAttackCharacter()->CheckCritDamage();
    EXPECT_EQ(crits, 0) << "0 % never crits (a draw of exactly 0 aside)";
}

// Gold counts the castle blows at 2 each. It stays at 2 while the distant enemy lives and reaches
// exactly 4 after one more swing, so swings that land nothing must pay nothing either.
TEST_F(PlayerUnitsTest, CastleIsHitOnlyWhileNoEnemyIsRegistered) {
    const Vec3 castle = field.castle->transform().Position();
    auto* unit = Melee(castle + Vec3{0, -0.8f, 0}, 10, 2);
    Frames(1);
    ASSERT_TRUE(unit->IsAttackCastle());
    const double afterFirst = field.castle->Health();
    EXPECT_DOUBLE_EQ(afterFirst, field.castle->MaxHealth() - 10);
    Enemie* far = Dummy({15, -15, 0});  // anywhere on the field
    engine->RunFor(3);
    EXPECT_DOUBLE_EQ(field.castle->Health(), afterFirst) << "swings, but no blow lands";
    EXPECT_EQ(Gold(), 2);
    far->TakeDamage(1e9);
    engine->RunFor(0.9);  // the next swing
    EXPECT_LT(field.castle->Health(), afterFirst);
    EXPECT_EQ(Gold(), 4);
}

// The passer stands only 0.2 from the unit, well within reach, so its untouched health shows that
// the unit kept its target rather than that the enemy was too far away.
TEST_F(PlayerUnitsTest, CastleModeIgnoresEnemiesWalkingPast) {
    const Vec3 castle = field.castle->transform().Position();
    auto* unit = Melee(castle + Vec3{0, -0.9f, 0});
    Frames(1);
    ASSERT_TRUE(unit->IsAttackCastle());
    Enemie* passer = Dummy(castle + Vec3{0.2f, -0.9f, 0});
    engine->RunFor(3);
    EXPECT_DOUBLE_EQ(passer->CurrentHealth(), 1000) << "it keeps swinging at the castle";
}

// The enemy 10 units up gives a reason to walk from the start, so standing still at 0.5 s can only
// come from the spawn.
TEST_F(PlayerUnitsTest, NoWalkingBeforeTheSpawnEnds) {
    Dummy({0, 10, 0});
    auto* unit = Melee({0, 0, 0});
    engine->RunFor(0.5);
    EXPECT_NEAR(unit->transform().Position().y, 0, 1e-4) << "still appearing";
    engine->RunFor(1.0);
    EXPECT_GT(unit->transform().Position().y, 0.3f);
}

// The bonus is in place before the unit is made, and the base speed is set before its first frame.
// The agent then gets 2.0 * 1.5 = 3.0.
TEST_F(PlayerUnitsTest, SpawnSpeedBonusApplies) {
    std::vector<Abilities> speed{{{4, "", ""}, 50}};
    field.bonuses->AddAbilities(speed);
    auto* unit = Melee({0, 0, 0});
    SetFields(*unit->GetMovementCharacter(), {{"_movementSpeed", 2.0}});
    Frames(1);
    EXPECT_FLOAT_EQ(unit->GetMovementCharacter()->GetAgent()->Speed(), 3.0f);
}

// The first 60 leaves the unit alive, the second kills it and the third must raise neither event.
// The registry is checked without another frame, so the dead unit has to leave it during the blow.
TEST_F(PlayerUnitsTest, DeathOnceAndHitsOnTheDeadIgnored) {
    auto* unit = Melee({0, 0, 0});
    Frames(1);
    int died = 0, taken = 0;
    auto a = unit->Died.Subscribe([&](Character*) { ++died; });
    auto b = unit->TakenDamage.Subscribe([&](double) { ++taken; });
    unit->TakeDamage(60);
    unit->TakeDamage(60);
    unit->TakeDamage(60);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(taken, 2);
    EXPECT_TRUE(field.manager->Units().empty());
}

// The template warrior against a template enemy: clips drive the blows, "destroy" ends the
// loser's life (a warrior is destroyed, an enemy goes back to its pool), and nothing calls into a
// destroyed object.
struct DuelCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    float warriorDamage;
    double warriorHealth;
    double enemyHealth;
    bool warriorWins;
};

// Each case runs on a fresh fixture, so no gold or fighters carry over from the other duel.
class DuelTest : public PlayerUnitsTest, public ::testing::WithParamInterface<DuelCase> {};

TEST_P(DuelTest, TheLoserLeavesAtTheEndOfItsDeathClip) {
    const DuelCase c = GetParam();
    Character* unit =
        field.SpawnUnit("templates/MeleeUnit", {0, 0, 0}, c.warriorDamage, c.warriorHealth, 2);
    Enemie* enemy = field.SpawnEnemy("templates/MeleeEnemie", {0, 1.0f, 0}, c.enemyHealth, 12);
    ASSERT_TRUE(unit && enemy);
    // The warrior may be destroyed during the run, and a raw pointer would then dangle; the handle
    // turns false instead. The enemy can be held by plain pointer because the pool keeps its
    // object.
    engine::Handle<Character> warrior(unit);
    engine->RunFor(8);
    if (c.warriorWins) {
        EXPECT_TRUE(enemy->IsDeath());
        EXPECT_FALSE(enemy->gameObject().activeSelf()) << "back to the pool";
        ASSERT_TRUE(warrior);
        EXPECT_FALSE(warrior->IsDeath());
        // With 10 damage against 25 health the enemy falls at the third blow (10, 20, 30), each
        // paying 2.
        EXPECT_GE(Gold(), 2 * 3) << "three paid blows at least";
    } else {
        EXPECT_FALSE(warrior) << "destroyed at the end of its death clip";
        EXPECT_TRUE(field.manager->Units().empty());
        EXPECT_FALSE(enemy->IsDeath());
        EXPECT_TRUE(enemy->gameObject().activeSelf());
    }
}

// In the second duel the warrior's 1 damage cannot wear down 1000 health within the 8 seconds run,
// so only the enemy can win.
INSTANTIATE_TEST_SUITE_P(Duels, DuelTest,
                         ::testing::Values(DuelCase{"WarriorWins", 10, 100, 25, true},
                                           DuelCase{"EnemyWins", 1, 20, 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run after the destruction goes past the moment the pending event was due. A callback still
// bound to the unit would then touch freed memory, so the unit pointer is not used again here
// either.
TEST_F(PlayerUnitsTest, UnitDestroyedMidSwingLeavesNoDanglingCalls) {
    Dummy({0.3f, 0, 0});
    Character* unit = field.SpawnUnit("templates/MeleeUnit", {0, 0, 0});
    engine->RunFor(1.15);  // the second swing has started; its "shot" is pending
    engine->Destroy(&unit->gameObject());
    engine->RunFor(2);
    EXPECT_TRUE(field.manager->Units().empty());
}

// The state machine's callbacks name the same effects as the skeleton's clip events.
TEST_F(PlayerUnitsTest, StateMachineCallbacksRunTheirEffects) {
    Enemie* target = Dummy({0.3f, 0, 0});
    Character* unit = field.SpawnUnit("templates/MeleeUnit", {0, 0, 0}, 5, 100, 2);
    ASSERT_TRUE(unit);
    engine->RunFor(1);  // out of its spawn, the target found
    auto* animator = unit->gameObject().GetComponentInChildren<UnitAnimator>(true);
    ASSERT_TRUE(animator);
    // Within reach whatever the pushes did meanwhile.
    target->transform().SetPosition(unit->transform().Position() + Vec3{0.3f, 0, 0});
    // Ordinary blows may already have landed during the first second, so the checks compare with
    // these readings instead of fixed totals.
    const int gold = Gold();
    const double health = target->CurrentHealth();
    EXPECT_FALSE(animator->OnAnimationEvent("shot", {})) << "a clip event, not a callback";
    EXPECT_EQ(Gold(), gold);
    // The whole effect happens inside the call, with no frame run: 2 gold paid and 5 health taken.
    // For the spawn and death callbacks below, only the fact that the name is handled is checked.
    EXPECT_TRUE(animator->OnAnimationEvent("AttackEffect", {}));
    EXPECT_EQ(Gold(), gold + 2);
    EXPECT_DOUBLE_EQ(target->CurrentHealth(), health - 5);
    EXPECT_TRUE(animator->OnAnimationEvent("SpawnEffect", {}));
    EXPECT_TRUE(animator->OnAnimationEvent("DeathEffect", {}));
}

}  // namespace

/*
 * Fires warrior projectiles by hand or from real shooters, runs the engine for a while, and checks
 * the order and amount of payment and damage. The direct tests build a shot with Shoot and listen
 * to its Damaged signal. The others give a unit's attack a projectile template and let the first
 * frame fire it. A table of bad templates then checks both sides for one logged error and an
 * unchanged scene. Shots vanish on landing, so whatever a test needs from one must be caught in a
 * handler or through a handle.
 */
#include "BattleFixture.hpp"
#include "battle/Projectile.hpp"

using namespace game;
using engine::Vec3;

namespace {

class ProjectilesTest : public BattleFixture {
  protected:
    // Builds a shot without a shooter, so nothing but the test sets its damage and aim. With a
    // target it flies at that enemy, with null at the castle. The final position lies one unit
    // below the aimed object: a target at (3, 0, 0) gives (3, -1, 0). The returned pointer is good
    // only until the shot lands.
    Projectile* Shoot(const std::string& templ, Vec3 from, Enemie* target, float damage) {
        auto& go = engine::Prefab::Instantiate(*engine, templ, nullptr, from);
        auto* p = go.GetComponent<Projectile>();
        p->SetDamage(damage);
        if (target) {
            p->SetTarget(target);
            const Vec3 t = target->transform().Position();
            p->SetFinalPos({t.x, t.y - 1, t.z});
        } else {
            p->SetEnemyCastle(field.castle);
            const Vec3 c = field.castle->transform().Position();
            p->SetFinalPos({c.x, c.y - 1, c.z});
        }
        return p;
    }
};

// The parameter is the template path, so the same test runs for each kind of shot.
class PaysFirstTest : public ProjectilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PaysFirstTest, DamagedIsRaisedOnceBeforeTheDamage) {
    Enemie* target = Dummy({3, 0, 0}, 100);
    auto* p = Shoot(GetParam(), {0, 0, 0}, target, 7);
    // Health is sampled inside the handler, which proves the order: 100 means the signal came
    // before the 7 damage, 93 would mean after. The vector's size also shows how often the signal
    // was raised.
    std::vector<double> healthAtPayment;
    p->Damaged.Connect(*p, [&] { healthAtPayment.push_back(target->CurrentHealth()); });
    engine->RunFor(2);
    ASSERT_EQ(healthAtPayment.size(), 1u);
    EXPECT_DOUBLE_EQ(healthAtPayment[0], 100);
    EXPECT_DOUBLE_EQ(target->CurrentHealth(), 93);
    // "templates/" has 10 characters, so substr(10) turns "templates/Axe" into "Axe", the name the
    // object is searched by.
    EXPECT_EQ(engine->Find(std::string(GetParam()).substr(10)), nullptr) << "gone";
}

INSTANTIATE_TEST_SUITE_P(Members, PaysFirstTest,
                         ::testing::Values("templates/Axe", "templates/Arrow"));

TEST_F(ProjectilesTest, StaticAxeLandsWhereTheTargetStoodAndStillHitsIt) {
    Enemie* target = Dummy({3, 0, 0}, 100);
    auto* p = Shoot("templates/Axe", {0, 0, 0}, target, 10);
    p->SetIsStaticTarget(true);
    // The handle reads false once the object is gone, where the raw pointer could not be asked.
    engine::Handle<engine::GameObject> shot(&p->gameObject());
    Vec3 landed{};
    // The landing position has to be copied here, because the shot no longer exists when the
    // checks run.
    p->Damaged.Connect(*p, [&] { landed = p->transform().Position(); });
    target->transform().localPosition = {3, 5, 0};  // walks away at once
    engine->RunFor(2);
    EXPECT_FALSE(shot);
    EXPECT_NEAR(landed.x, 3, 0.11f);
    EXPECT_NEAR(landed.y, 0, 0.11f);
    EXPECT_DOUBLE_EQ(target->CurrentHealth(), 90);
}

TEST_F(ProjectilesTest, AxeWithoutTargetHitsTheCastle) {
    Shoot("templates/Axe", field.castle->transform().Position() + Vec3{0, -3, 0}, nullptr, 25);
    engine->RunFor(2);
    EXPECT_DOUBLE_EQ(field.castle->Health(), field.castle->MaxHealth() - 25);
}

// The shooter may die while its shot flies: the gold is still paid, nothing crashes, and no
// coin number is raised through the dead shooter.
TEST_F(ProjectilesTest, ShooterGoneInFlightStillPays) {
    // The unit deals 6 damage and earns 3 gold, which gives the 94 health and 3 gold expected
    // below.
    Enemie* target = Dummy({4, 0, 0}, 100);
    auto* shooter = MakeUnit<RangeUnit, RangeAttack>({0, 0, 0}, 6, 3, 5);
    auto* attack = static_cast<RangeAttack*>(shooter->GetAttackCharacter());
    SetFields(*attack, {{"_projectile", "templates/Axe"}});
    int numbers = 0;
    auto sub = attack->CointAdded.Subscribe([&](int, engine::GameObject*, bool) { ++numbers; });
    Frames(1);  // one shot on its way
    // Without this check the test could pass on a shot that was never in flight when its shooter
    // died.
    ASSERT_NE(engine->Find("Axe"), nullptr);
    engine->Destroy(&shooter->gameObject());
    engine->RunFor(2);
    EXPECT_EQ(Gold(), 3);
    EXPECT_EQ(numbers, 0);
    EXPECT_DOUBLE_EQ(target->CurrentHealth(), 94);
}

TEST_F(ProjectilesTest, TargetDeadInFlightIsPaidButTakesNoDamage) {
    Enemie* target = Dummy({4, 0, 0}, 100);
    auto* shooter = MakeUnit<RangeUnit, RangeAttack>({0, 0, 0}, 6, 3, 5);
    auto* attack = static_cast<RangeAttack*>(shooter->GetAttackCharacter());
    SetFields(*attack, {{"_projectile", "templates/Axe"}});
    int numbers = 0;
    auto sub = attack->CointAdded.Subscribe([&](int, engine::GameObject*, bool) { ++numbers; });
    Frames(1);
    target->TakeDamage(100);
    // Inactive but not destroyed: the payment can still raise a number at this object, unlike in
    // the test above, where the shooter was gone.
    target->gameObject().SetActive(false);  // its death clip ended
    engine->RunFor(0.9);
    EXPECT_EQ(Gold(), 3);
    EXPECT_EQ(numbers, 1) << "the enemy object still exists: its number shows";
    EXPECT_DOUBLE_EQ(target->CurrentHealth(), 0);
}

// A shooter whose template cannot be made, or makes no shot of its side, logs why and leaves
// nothing in the scene; its cooldown runs all the same.
struct BadShotCase {
    // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    bool enemySide;
    std::string projectile;
    std::string logged;  // part of the one error line
    // GoogleTest finds this by argument lookup and prints the name instead of the struct's bytes.
    friend void PrintTo(const BadShotCase& c, std::ostream* os) { *os << c.name; }
};

class BadShotTest : public ProjectilesTest, public ::testing::WithParamInterface<BadShotCase> {};

TEST_P(BadShotTest, IsLoggedAndLeavesNothingBehind) {
    const BadShotCase& c = GetParam();
    // The error is expected here, so it is kept off the console and collected instead.
    engine->log.echoToStderr = false;
    std::vector<std::string> errors;
    auto logSub = engine->log.logMessageReceived.Subscribe(
        [&](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) errors.push_back(message);
        });
    // Counted before the units are made, so the comparison at the end also relies on the helpers
    // adding no root object of their own.
    const size_t objectsBefore = engine->scenes.activeScene()->roots().size();
    bool attacking = false;
    if (c.enemySide) {
        auto* shooter = MakeEnemy<RangeEnemie, RangeAttackEnemie>({0, 0, 0}, 60, 5, 3);
        SetFields(*shooter->GetAttackEnemie(), {{"_projectile", c.projectile}});
        Character* target = Melee({2.5f, 0, 0});
        Frames(1);
        EXPECT_DOUBLE_EQ(target->CurrentHealth(), target->MaxHealth());
        attacking = shooter->GetAttackEnemie()->GetIsAttack();
    } else {
        Enemie* target = Dummy({4, 0, 0}, 100);
        auto* shooter = MakeUnit<RangeUnit, RangeAttack>({0, 0, 0}, 6, 3, 5);
        SetFields(*shooter->GetAttackCharacter(), {{"_projectile", c.projectile}});
        Frames(1);
        EXPECT_DOUBLE_EQ(target->CurrentHealth(), 100);
        EXPECT_EQ(Gold(), 0);
        attacking = shooter->GetAttackCharacter()->GetIsAttack();
    }
    // Must be an ASSERT, as errors[0] is read next. Two errors fail as well as none.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
    EXPECT_EQ(engine->scenes.activeScene()->roots().size(), objectsBefore) << "no stray object";
    EXPECT_TRUE(attacking) << "the cooldown runs";
}

// "templates/Axe" is a good warrior shot, yet fails for an enemy because it lacks
// ProjectileEnemie. For missing templates just the name is looked for, not the wording around it.
INSTANTIATE_TEST_SUITE_P(
    Sides, BadShotTest,
    ::testing::Values(
        BadShotCase{"WarriorTemplateWithoutShot", false, "templates/Walkable",
                    "\"templates/Walkable\" has no Projectile"},
        BadShotCase{"EnemyTemplateWithoutShot", true, "templates/Walkable",
                    "\"templates/Walkable\" has no ProjectileEnemie"},
        BadShotCase{"EnemyGivenAWarriorShot", true, "templates/Axe",
                    "\"templates/Axe\" has no ProjectileEnemie"},
        BadShotCase{"WarriorTemplateMissing", false, "templates/NoSuchShot", "NoSuchShot"},
        BadShotCase{"EnemyTemplateMissing", true, "templates/NoSuchShot", "NoSuchShot"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

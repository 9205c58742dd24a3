/*
 * Checks what a player sees when a hit lands: the health bar over a unit and the pooled damage
 * numbers. The bar tests hit a spawned unit, advance the game in fixed 0.02 s frames and compare
 * the front value, which drops at once, with the back value, which follows later. The number tests
 * fill a small pool, show texts over a plain target object and let game time pass until the texts
 * are free again.
 */
#include "BattleFixture.hpp"
#include "battle/DamageText.hpp"
#include "battle/DamageTextPool.hpp"
#include "battle/HealthCanvas.hpp"

using namespace game;
using engine::Vec3;

namespace {

class HealthBarTest : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        unit = field.SpawnUnit("templates/MeleeUnit", {0, -15, 0}, 10, 100);
        bar = unit->gameObject().GetComponentInChildren<HealthCanvasUnit>(true);
        Step(2);
    }
    // One physics step per frame, so every drain step is seen.
    void Step(int frames) {
        // Frame counts in the bar tests convert at 0.02 s each: 9 frames are 0.18 s, just inside
        // the 0.2 s hold.
        for (int i = 0; i < frames; ++i) engine->Frame(0.02f);
    }
    std::vector<float> BackLevels(int frames) {
        std::vector<float> seen;
        for (int i = 0; i < frames; ++i) {
            Step(1);
            const float v = bar->Back()->value();
            // Only changes are kept, so a back bar resting at 100 for several frames gives one
            // entry. The list shows the drain's steps, not how long each lasted.
            if (seen.empty() || seen.back() != v) seen.push_back(v);
        }
        return seen;
    }
    Character* unit = nullptr;
    HealthCanvasUnit* bar = nullptr;
};

TEST_F(HealthBarTest, BackBarHoldsThenDrainsInFifths) {
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->Front()->gameObject().activeSelf()) << "hidden until hit";
    unit->TakeDamage(30);
    EXPECT_FLOAT_EQ(bar->Front()->value(), 70);
    EXPECT_TRUE(bar->Front()->gameObject().activeSelf());
    Step(9);
    EXPECT_FLOAT_EQ(bar->Back()->value(), 100) << "held for 0.2 s";
    const auto levels = BackLevels(20);
    const std::vector<float> expected{100, 94, 88, 82, 76, 70};
    ASSERT_GE(levels.size(), expected.size());
    // A hit of 30 drains by 30 / 5 = 6 a step, from 100 down to 70.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1e-3) << i;
    Step(120);
    EXPECT_FALSE(bar->Front()->gameObject().activeSelf()) << "hidden after a quiet second";
}

TEST_F(HealthBarTest, SecondHitContinuesTheDrain) {
    unit->TakeDamage(30);
    Step(12);  // the drain is under way
    const float before = bar->Back()->value();
    ASSERT_LT(before, 100);
    ASSERT_GT(before, 70);
    unit->TakeDamage(10);
    EXPECT_FLOAT_EQ(bar->Back()->value(), before) << "no jump back to 70 or 100";
    // Both hits count in the end: 100 - 30 - 10 = 60, reached within these 1.2 s.
    Step(60);
    EXPECT_FLOAT_EQ(bar->Back()->value(), 60);
}

TEST_F(HealthBarTest, ZeroDamageHitCannotFreezeTheDrain) {
    unit->TakeDamage(30);
    Step(12);
    unit->TakeDamage(0);
    Step(60);
    EXPECT_FLOAT_EQ(bar->Back()->value(), 70);
}

TEST_F(HealthBarTest, DrainedToEmptyFinishesTheBar) {
    int finished = 0;
    auto sub = bar->Died.Subscribe([&] { ++finished; });
    unit->TakeDamage(100);
    Step(30);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(bar->IsFinished());
    EXPECT_FALSE(bar->gameObject().activeSelf());
}

class DamageNumbersTest : public BattleFixture {
  protected:
    DamageTextPool* Pool(int size) {
        auto& go = engine->CreateObject("Numbers" + std::to_string(size));
        auto* pool = go.AddComponent<DamageTextPool>();
        // The size has to be loaded before the first frame, because that is when the pool fills.
        SetFields(*pool, {{"_damageText", "templates/DamageText"},
                          {"_effect", "templates/CoinBurst"},
                          {"_countInitObj", size}});
        Frames(1);  // the pool fills at start
        return pool;
    }
};

TEST_F(DamageNumbersTest, CriticalIsRedWithIconNormalIsWhite) {
    auto* pool = Pool(5);
    auto& target = engine->CreateObject("Target");
    pool->ShowText(7, &target, true);
    pool->ShowText(1500, &target, false);
    engine->RunFor(0.45);
    DamageText* crit = pool->Texts()[0];
    DamageText* plain = pool->Texts()[1];
    EXPECT_EQ(crit->Label()->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(crit->gameObject().FindChild("CritIcon")->activeSelf());
    EXPECT_EQ(plain->Label()->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(plain->gameObject().FindChild("CritIcon")->activeSelf());
    EXPECT_EQ(plain->Label()->text, "+1.5K");
    EXPECT_GT(plain->transform().Position().y, 0.5f) << "rising from 0.5 above the target";
    // The burst may already be over after 0.45 s, so having played once counts as well as still
    // playing.
    EXPECT_EQ(pool->Effects()[0]->isPlaying() || pool->Effects()[0]->PlayCount() == 1, true);
    engine->RunFor(0.4);
    EXPECT_FALSE(crit->GetActive()) << "free again after about 0.7 s";
}

TEST_F(DamageNumbersTest, FullPoolDropsTheNumber) {
    auto* pool = Pool(5);
    auto& target = engine->CreateObject("Target");
    // The sixth number comes 0.25 s after the first, while all five texts are still in use for
    // their 0.7 s or so.
    for (int i = 0; i < 6; ++i) {
        pool->ShowText(i + 1, &target, false);
        engine->RunFor(0.05);
    }
    EXPECT_EQ(pool->GetShownCount(), 5);
    engine->RunFor(1);
    pool->ShowText(9, &target, false);
    EXPECT_EQ(pool->GetShownCount(), 6) << "numbers come back to the pool";
}

}  // namespace

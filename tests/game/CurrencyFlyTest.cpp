/*
 * Checks the burst of icons that flies from a point to the gold counter. A canvas with the counter
 * and a pool of three icons is built from JSON; the tests start bursts through the pool and step
 * frames until the callbacks have run and the icons are inactive again. The icons are children of
 * the pool's object, so those children are what gets counted and measured.
 */
#include <set>

#include "GameFixture.hpp"
#include "engine/Prefab.hpp"
#include "foundation/Currency.hpp"
#include "foundation/PoolCurrency.hpp"

using namespace game;

namespace {

// A canvas with the gold counter and the two pools, as the level's interface holds them.
class CurrencyFlyTest : public GameFixture {
  protected:
    // The pool finds its target by the path Canvas/Gold, so these names must agree. A frame runs
    // before pool and wallet are fetched, and a failed assertion here skips the test body.
    void SetUp() override {
        GameFixture::SetUp();
        const engine::Json node = engine::Json::parse(R"({
          "name": "Canvas",
          "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}],
          "children": [
            {"name": "Gold", "components": [
              {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
               "anchoredPosition": [200, -70], "sizeDelta": [320, 100]},
              {"type": "Text", "text": "0"},
              {"type": "GoldCurrency", "_countCoin": "Canvas/Gold"}]},
            {"name": "Gems", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "PoolCurrencyGem", "_icon": "templates/FlyGem", "_count": 3,
               "_target": "Canvas/Gold"}]}]})");
        engine::Prefab::Build(*engine, *engine->scenes.activeScene(), nullptr,
                              engine::Prefab::Expand(*engine, node, "test"), "test");
        Frames(1);
        pool = PoolCurrencyGem::Get();
        ASSERT_NE(pool, nullptr);
        gold = GoldCurrency::Instance();
        ASSERT_NE(gold, nullptr);
    }
    int ActiveIcons() const {
        int n = 0;
        for (auto& child : pool->gameObject().children()) n += child->activeSelf();
        return n;
    }
    // Runs frames until `done` or 5 s of game time.
    bool RunUntil(const std::function<bool()>& done) {
        // The condition is asked once more after the loop, so one that comes true on the 300th
        // frame still counts.
        for (int i = 0; i < 300 && !done(); ++i) Frames(1);
        return done();
    }
    PoolCurrency* pool = nullptr;
    GoldCurrency* gold = nullptr;
    const engine::Vec3 from{540, 700, 0};
};

TEST_F(CurrencyFlyTest, ABurstLargerThanThePoolGrowsItKeepsTheIconsAndLeavesTheWallet) {
    gold->SetValue(120);
    ASSERT_EQ(pool->ItemCount(), 3u);
    bool done = false;
    ASSERT_TRUE(pool->Play(5, from, [&] { done = true; }));
    EXPECT_EQ(pool->ItemCount(), 5u) << "two icons made for the burst";
    EXPECT_EQ(ActiveIcons(), 5);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(ActiveIcons(), 0) << "every icon reached the counter and is free again";
    const engine::Vec3 counter = pool->GetTarget()->transform.Position();
    // Freed icons stay where they landed, so inactive children can still be measured. Their scale
    // must be back at 1.
    for (auto& child : pool->gameObject().children()) {
        EXPECT_NEAR(child->transform.Position().x, counter.x, 0.01f);
        EXPECT_NEAR(child->transform.Position().y, counter.y, 0.01f);
        EXPECT_NEAR(child->transform.localScale.x, 1, 1e-4f);
    }
    EXPECT_EQ(gold->Value(), 120) << "the effect is decoration";

    done = false;
    ASSERT_TRUE(pool->Play(4, from, [&] { done = true; }));
    EXPECT_EQ(pool->ItemCount(), 5u) << "free icons are reused";
    EXPECT_TRUE(RunUntil([&] { return done; }));
}

TEST_F(CurrencyFlyTest, TwoBurstsInOneFrameBothCompleteEachWithItsOwnIcons) {
    int completed = 0;
    pool->Play(4, from, [&] { ++completed; });
    pool->Play(3, {100, 300, 0}, [&] { ++completed; });
    // The first burst grows the pool from 3 to 4 and leaves none free, so the second adds 3 more:
    // 7 in all.
    EXPECT_EQ(ActiveIcons(), 7) << "the second burst took none of the first one's icons";
    EXPECT_EQ(pool->ItemCount(), 7u);
    // Bursts without a callback finish all the same.
    pool->Play(2, from, {});
    // The burst without a callback cannot raise the counter, so its end shows only in the number
    // of active icons.
    ASSERT_TRUE(RunUntil([&] { return completed == 2 && ActiveIcons() == 0; }));
    // The routine's last wait comes after the last icon landed.
    EXPECT_EQ(completed, 2);
}

}  // namespace
